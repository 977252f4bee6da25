/*
 * Opens pose archives with the pose password for outlines that are not read through VXPoseParser.
 * documentNamed finds a bundle resource, and documentWithContentsOfFile unpacks it into a
 * temporary folder, reads "pose.svg" and removes the folder again. dataWithContentsOfFile returns
 * whatever UnzipFileToData yields, or nothing when the archive does not open.
 */
#include "pose/VXSVGDocument.h"

#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/ZipBundle.h"
#include "pose/svg/SVGDocument.h"

namespace pose {

std::shared_ptr<svg::SVGDocument> VXSVGDocument::documentNamed(const std::string& name) {
  // Splits at the last dot, so "name.pgp" gives base "name" and extension "pgp"; a name with no
  // dot gets an empty extension.
  auto dot = name.find_last_of('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::string path = plat::Bundle::main().pathForResource(base, ext);
  return path.empty() ? nullptr : documentWithContentsOfFile(path);
}

std::shared_ptr<svg::SVGDocument> VXSVGDocument::documentWithContentsOfFile(const std::string& archive) {
  std::string folder = plat::Paths::shared().makeTemporaryDirectory("pose-");
  if (folder.empty()) return nullptr;
  ZipBundle zip;
  bool ok = zip.UnzipOpenFile(archive, posePassword());
  ok = ok && zip.UnzipFileTo(folder, true);
  // Closed even when opening or unpacking failed, and a failed close also counts as failure.
  ok = zip.UnzipCloseFile() && ok;
  std::shared_ptr<svg::SVGDocument> doc = ok ? svg::SVGDocument::documentWithContentsOfFile(folder + "/pose.svg") : nullptr;
  // The folder is removed before returning, whatever the outcome.
  plat::removeTree(folder);
  return doc;
}

std::optional<std::string> VXSVGDocument::dataWithContentsOfFile(const std::string& archive) {
  ZipBundle zip;
  std::optional<std::string> data;
  if (zip.UnzipOpenFile(archive, posePassword())) data = zip.UnzipFileToData();
  zip.UnzipCloseFile();
  return data;
}

}  // namespace pose
