#pragma once
// The saved-photos album: a folder of PNG files. A photo is written to a
// temporary file beside its final name and renamed into place, so the album
// never holds a half-written photo, and a new name never replaces an old
// photo. Photos are listed newest first, by modification time and then by
// name (names carry a rising number). Main thread; the folder is the
// program's Paths album unless a test names another. The folder is a
// HeldPath: a person is told of it by its real path, never by the
// descriptor of the data root it may lie in.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/HeldPath.h"
#include "platform/core/Result.h"

namespace plat {

class Image;

inline constexpr const char* kPhotoAlbumErrorDomain = "ALAssetsLibraryErrorDomain";
// Codes as the phone numbers them.
enum PhotoAlbumError : long { PhotoAlbumErrorWriteFailed = -3304, PhotoAlbumErrorAssetNotFound = -3310 };

class PhotoAlbum {
 public:
  explicit PhotoAlbum(HeldPath folder);
  // The album under the shared Paths.
  static PhotoAlbum savedPhotos();

  const HeldPath& folder() const { return folder_; }
  // Writes the photo as a new PNG file and gives its address (the file's path).
  [[nodiscard]] Result<std::string> saveImage(const Image& image) const;
  // The addresses of every photo, newest first. An absent folder is an empty album.
  [[nodiscard]] Result<std::vector<std::string>> photoURLs() const;
  // The photo at an address from photoURLs/saveImage; an address outside the
  // album or a file that is gone or unreadable gives an error.
  [[nodiscard]] Result<std::shared_ptr<Image>> loadImage(const std::string& url) const;

 private:
  HeldPath folder_;
};

}  // namespace plat
