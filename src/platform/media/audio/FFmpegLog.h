#pragma once
// FFmpeg's own log, routed into ours: messages of warning level and more
// severe become lines of plat::Log prefixed "FFmpeg: "; chattier levels are
// dropped. FFmpeg's log is one per process, so the route is installed once
// and stays; every user of FFmpeg calls install() before its first call.
// Thread-safe (FFmpeg logs from its own threads too).

namespace plat {

class FFmpegLog {
 public:
  static void install();
};

}  // namespace plat
