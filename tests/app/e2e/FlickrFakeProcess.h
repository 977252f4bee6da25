#pragma once
// The demo's Flickr stand-in (tools/flickrfake), as scripts/run starts it:
// running from construction to destruction, writing the photos it receives
// into `folder`.

#include <sys/types.h>

#include <string>

namespace e2e {

class FlickrFakeProcess {
 public:
  explicit FlickrFakeProcess(const std::string& folder);
  ~FlickrFakeProcess();
  FlickrFakeProcess(const FlickrFakeProcess&) = delete;
  FlickrFakeProcess& operator=(const FlickrFakeProcess&) = delete;
  // Its base address once it listens, else "".
  std::string address() const;

 private:
  std::string addressFile_;
  pid_t pid_ = -1;
};

}  // namespace e2e
