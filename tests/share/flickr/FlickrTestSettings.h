#pragma once
// Points the Flickr settings of a test's data root at the given hosts.

#include <fstream>
#include <map>
#include <string>

#include "platform/store/Settings.h"

namespace vxtest {

inline void writeSettings(const std::string& root, const std::map<std::string, std::string>& values) {
  std::ofstream out(root + "/settings");
  for (auto& [key, value] : values) out << '"' << key << "\" = \"" << value << "\";\n";
  out.close();
  plat::Settings::setShared(nullptr);  // rebuilt from the file on next use
}

inline void useFlickrHosts(const std::string& root, const std::string& api, const std::string& web,
                           const std::string& photos = "https://static.flickr.test",
                           const std::string& service = "https://flickr.test") {
  writeSettings(root, {{"FlickrApiHost", api},
                       {"FlickrWebHost", web},
                       {"FlickrStaticPhotoHost", photos},
                       {"FlickrServiceHost", service}});
}

}  // namespace vxtest
