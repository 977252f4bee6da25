#include "platform/media/audio/FFmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/core/Log.h"

namespace plat {

namespace {

void forward(void* avcl, int level, const char* fmt, va_list args) {
  if (level > AV_LOG_WARNING) return;
  // FFmpeg writes a line in pieces; each piece here is one of our lines,
  // which is how FFmpeg's callers use it (one message per call).
  char line[1024];
  int printPrefix = 1;
  if (av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &printPrefix) < 0) return;
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) Log::write("FFmpeg: " + text);
}

}  // namespace

void FFmpegLog::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(forward);
  });
}

}  // namespace plat
