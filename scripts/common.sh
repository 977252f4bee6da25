# Sourced by the scripts: the repository root and the job count.
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VX_JOBS="${VX_JOBS:-$(nproc)}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
# Headless GL through Mesa's surfaceless platform unless a display is present.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
fi
