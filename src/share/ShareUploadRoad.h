#pragma once
// A share road that uploads the photo to an outside service (Dropbox,
// Flickr, Tumblr). The share object owns one per service once that
// service's client is wired in, and hands it the tile's choice; until then
// the service's tile does nothing.

namespace share {

class VXShareObject;

class ShareUploadRoad {
 public:
  virtual ~ShareUploadRoad() = default;
  // Starts the road, or resumes it after a sign-in came back through the
  // application delegate. Runs on the main thread; `object` holds the photo
  // and the shared steps (upload file, progress box, failure report).
  virtual void share(VXShareObject& object) = 0;
  // Stops the upload or sign-in under way, if any; the program calls it
  // before it ends. Main thread.
  virtual void cancel() {}
  // Whether an upload or sign-in of this road is under way. Main thread.
  virtual bool isUnderWay() const { return false; }
};

}  // namespace share
