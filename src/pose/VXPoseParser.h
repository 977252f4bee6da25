#pragma once
// VXPoseParser reads one pose archive (a password-protected zip, ".pgp"):
// its configuration "pose.cfg" (format 2.0: layers, document size, shape,
// thumbnail, face guide) or its lone outline "pose.svg" (format 1.0).
//
// Two forms: `parseFile` unpacks into a private temporary folder (mode
// 0700, one per reader, removed by `removeFiles` or the destructor) for the
// camera, which then asks for the outline and the bitmap textures;
// `parseFileToData` keeps every entry in memory for the thumbnail. Names in
// the configuration are entries of the archive: nothing outside it is read.
// Main thread; a reader reads one archive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "pose/VXPoseFace.h"
#include "pose/VXPoseParserLayer.h"
#include "pose/xml/XmlPushParser.h"

namespace pose {

namespace svg {
class SVGDocument;
}  // namespace svg

class VXPoseParser {
 public:
  // Result codes of parseFile / parseFileToData.
  static constexpr int32_t kUnpackFailed = -1;
  static constexpr int32_t kConfigParsed = -2;
  static constexpr int32_t kOutlineOnly = 1;
  static constexpr int32_t kNoPoseEntry = -3;

  VXPoseParser();
  ~VXPoseParser();
  VXPoseParser(const VXPoseParser&) = delete;
  VXPoseParser& operator=(const VXPoseParser&) = delete;

  // Parses a "pose.cfg" document into the fields; true when it was
  // well-formed and every box and point could be read.
  bool parseConfigFile(const std::string& data);
  void handleStartElement(const std::string& name, const std::string* xmlns, const xml::XmlAttributes& attributes);
  void handleEndElement(const std::string& name);
  void handleError();

  // Unpacks the archive into `folder` and lists its files into fileNames.
  bool decompressToPath(const std::string& archive, const std::string& folder);
  int32_t parseFile(const std::string& archive);
  bool decompressToArray(const std::string& archive);
  int32_t parseFileToData(const std::string& archive);

  // The outline of a pose read with parseFile, or null.
  std::shared_ptr<svg::SVGDocument> getSVGDocument();

  // Pictures (pose layers, thumbnails).
  static std::shared_ptr<plat::Image> rasterizeImage(const std::shared_ptr<plat::Image>& image, double scale);
  std::shared_ptr<plat::Image> getThumbnail(plat::Size size, const plat::Color& backgroundColor);
  std::shared_ptr<plat::Image> getShapeImage(double scale, plat::Rect* returnBounds, double width = 0,
                                             double height = 0);
  // `scale` is 0.7 on slow devices (the camera decides), else 1.
  std::vector<std::shared_ptr<VXPoseParserLayer>> getBitmapLayers(double scale = 1.0);
  static std::shared_ptr<plat::Image> getAlphaBitmap(const std::shared_ptr<plat::Image>& image);

  // Removes this reader's temporary folder and everything in it.
  void removeFiles();

  const std::string& version() const { return version_; }
  void setVersion(std::string v) { version_ = std::move(v); }
  const std::vector<std::string>& fileNames() const { return fileNames_; }
  void setFileNames(std::vector<std::string> n) { fileNames_ = std::move(n); }
  const std::vector<std::string>& fileDatas() const { return fileDatas_; }
  void setFileDatas(std::vector<std::string> d) { fileDatas_ = std::move(d); }
  int32_t docWidth() const { return docWidth_; }
  void setDocWidth(int32_t w) { docWidth_ = w; }
  int32_t docHeight() const { return docHeight_; }
  void setDocHeight(int32_t h) { docHeight_ = h; }
  const std::vector<std::shared_ptr<VXPoseParserLayer>>& layers() const { return layers_; }
  void setLayers(std::vector<std::shared_ptr<VXPoseParserLayer>> l) { layers_ = std::move(l); }
  const std::string& thumbFile() const { return thumbFile_; }
  void setThumbFile(std::string f) { thumbFile_ = std::move(f); }
  const std::string& shapeFile() const { return shapeFile_; }
  void setShapeFile(std::string f) { shapeFile_ = std::move(f); }
  const VXPoseFace& face() const { return face_; }
  void setFace(const VXPoseFace& f) { face_ = f; }
  // True when the last configuration parse failed.
  bool failed() const { return failed_; }
  // The folder the last parseFile unpacked into; empty when none.
  const std::string& folder() const { return folder_; }

 private:
  class ConfigHandler;
  // Full path of an archive entry in the unpacked folder; empty when the
  // name is not an entry of the archive.
  std::string entryPath(const std::string& name) const;
  // Contents of an entry of an archive read in memory; null when absent.
  const std::string* entryData(const std::string& name) const;
  std::shared_ptr<plat::Image> loadEntryImage(const std::string& name, bool fromMemory) const;
  bool readBox(const std::string& text, plat::Rect& box);
  bool readPoint(const std::string& text, plat::Point& point);

  bool failed_ = false;
  VXPoseFace face_;
  std::vector<std::string> fileNames_;
  std::vector<std::string> fileDatas_;
  int32_t docWidth_ = 0;
  int32_t docHeight_ = 0;
  std::string version_;
  std::vector<std::shared_ptr<VXPoseParserLayer>> layers_;
  std::string thumbFile_;
  std::string shapeFile_;
  std::string folder_;
};

}  // namespace pose
