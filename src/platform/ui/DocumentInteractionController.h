#pragma once
// Document hand-over to another application. There are no other
// applications here: presenting the open-in menu copies the file into the
// data root's "HandOver" folder, under a name of its own, with a property
// list beside it ("<copy>.plist") that records the document's type (UTI) and
// its annotation, so the user finds what was handed over and how. On a
// desktop the copy is then opened with `xdg-open`, so the program the
// desktop uses for its type shows it. Each hand-over first removes the
// copies (and records) older than a day, as the mail copies go. The
// original file is left where it was. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/gfx/Geometry.h"

namespace plat {

class View;

class DocumentInteractionController {
 public:
  // `path` is the local file to hand over.
  static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const std::string& path);
  static std::string handOverFolder();

  explicit DocumentInteractionController(std::string path) : path_(std::move(path)) {}

  const std::string& url() const { return path_; }
  const std::string& uti() const { return uti_; }
  void setUTI(std::string uti) { uti_ = std::move(uti); }
  const Dictionary& annotation() const { return annotation_; }
  void setAnnotation(Dictionary annotation) { annotation_ = std::move(annotation); }

  // Hands the file over at once; false when it could not be copied (the
  // error says why and nothing is left in the folder).
  bool presentOpenInMenu(const Rect& rect, View* inView, bool animated);
  const std::optional<Error>& lastError() const { return lastError_; }
  // The copy and its record made by the last hand-over ("" before one).
  const std::string& handedOverPath() const { return copyPath_; }

 private:
  std::string path_;
  std::string uti_;
  Dictionary annotation_;
  std::string copyPath_;
  std::optional<Error> lastError_;
};

}  // namespace plat
