#pragma once
// ALSA prints its device errors ("cannot find card '0'", "Unknown PCM
// default") straight to stderr when SDL probes for a sound card. This sends
// them to the console log instead, where the program's other diagnostics go.

namespace plat::detail {

class AlsaLog {
 public:
  // Installs the handler once, before SDL first loads ALSA. ALSA is loaded
  // by name at run time (as SDL loads it); without it this does nothing.
  static void install();
};

}  // namespace plat::detail
