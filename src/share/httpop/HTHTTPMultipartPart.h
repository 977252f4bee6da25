#pragma once
// One field of a multipart/form-data body: its boundary line and headers,
// its content (bytes in memory, or a file read only when sent) and the
// closing line break.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace httpop {

enum class HTHTTPMultipartType : int { Data = 0, File = 1 };

class HTHTTPMultipartPart {
 public:
  // Nothing when the key is empty, or when the key or the file name holds a
  // line break or a double quote (they would break out of the header).
  // For a file part `content` is the file's path.
  static std::shared_ptr<HTHTTPMultipartPart> withMultipartType(HTHTTPMultipartType type, const std::string& key,
                                                                std::string content, const std::string& contentType,
                                                                const std::string& fileName,
                                                                const std::string& boundary);
  // True when `text` may stand between the double quotes of a header.
  static bool isSafeHeaderText(const std::string& text);

  HTHTTPMultipartType multipartType() const { return type_; }
  const std::string& key() const { return key_; }
  const std::string& preData() const { return pre_; }
  const std::string& contentData() const { return content_; }
  const std::string& postData() const { return post_; }
  // The file's path for a file part.
  std::optional<std::string> filePath() const;
  // The file's size, read from the file system; nothing when it cannot be read.
  std::optional<int64_t> fileSize() const;
  // Bytes of content: the data's, the file's (0 when unreadable, logged).
  int64_t contentLength() const;
  int64_t dataLength() const { return static_cast<int64_t>(pre_.size() + post_.size()) + contentLength(); }

  // Appends the part's bytes in [offset, offset + length), taking the
  // content to be `contentLength` bytes long. Returns how many bytes were
  // appended, or -1 when the file could not be read whole (logged).
  int64_t loadMutableData(std::string& buffer, int64_t offset, int64_t length, int64_t contentLength) const;

 private:
  HTHTTPMultipartPart(HTHTTPMultipartType type, std::string key, std::string pre, std::string content)
      : type_(type), key_(std::move(key)), pre_(std::move(pre)), content_(std::move(content)), post_("\r\n") {}
  HTHTTPMultipartType type_;
  std::string key_, pre_, content_, post_;
};

}  // namespace httpop
