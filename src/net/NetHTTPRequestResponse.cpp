// Header building and response handling of NetHTTPRequest: cookies, user
// agent, compression, resume, response head (status, length, encoding,
// cookies, redirects), body storage in memory or a file, gzip inflation.
// Runs on the worker thread under cancelledLock.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "net/NetBandwidthThrottle.h"
#include "net/NetDownloadFiles.h"
#include "net/NetHTTPRequest.h"
#include "net/detail/NetHTTPRequestImpl.h"
#include "platform/core/Descriptor.h"
#include "platform/core/Format.h"
#include "platform/net/UrlRedirectRule.h"
#include "platform/store/Bundle.h"
#include "platform/store/FileWrite.h"
#include "platform/store/Paths.h"

namespace net {

using Code = NetRequestErrorCode;

namespace {

std::mutex& sessionCookieMutex() {
  static auto& m = *new std::mutex();
  return m;
}
std::vector<plat::HttpCookie>& sessionCookieList() {
  static auto& l = *new std::vector<plat::HttpCookie>();
  return l;
}

double wallNow() { return double(std::time(nullptr)); }

std::string uniqueTemporaryPath() {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard<std::mutex> lock(m);
  return plat::Paths::shared().temporary() + "/" + kPartialDownloadPrefix + plat::format("%016llx%016llx", (unsigned long long)rng(), (unsigned long long)rng());
}

struct Charset {
  const char* name;
  unsigned encoding;
  const char* iconvName;
};
constexpr Charset kCharsets[] = {
    {"utf-8", 4, "UTF-8"},         {"iso-8859-1", 5, "ISO-8859-1"}, {"latin1", 5, "ISO-8859-1"},
    {"us-ascii", 1, "ASCII"},      {"utf-16", 10, "UTF-16"},        {"windows-1252", 12, "WINDOWS-1252"},
    {"shift_jis", 8, "SHIFT_JIS"}, {"euc-jp", 3, "EUC-JP"},         {"iso-2022-jp", 21, "ISO-2022-JP"},
    {"iso-8859-2", 9, "ISO-8859-2"}, {"windows-1251", 11, "WINDOWS-1251"}, {"gb2312", 0x80000632, "GB2312"},
    {"big5", 0x80000A03, "BIG5"},  {"euc-kr", 0x80000940, "EUC-KR"}, {"koi8-r", 0x80000A02, "KOI8-R"},
};

std::optional<unsigned> encodingForCharset(std::string name) {
  for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (name == "utf8") name = "utf-8";
  for (const auto& c : kCharsets)
    if (name == c.name) return c.encoding;
  return std::nullopt;
}

const char* iconvNameFor(unsigned encoding) {
  for (const auto& c : kCharsets)
    if (c.encoding == encoding) return c.iconvName;
  return nullptr;
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::shared_ptr<plat::Error> systemError(int err) {
  return std::make_shared<plat::Error>(plat::kPOSIXErrorDomain, err,
                                       plat::Dictionary{{plat::kLocalizedDescriptionKey, std::strerror(err)}});
}

plat::Error responseTooLarge(uint64_t limit) {
  return netRequestError(Code::ResponseTooLarge,
                         plat::format("The response is larger than the %@ allowed", plat::sizeInWords(limit)));
}

// What zlibFileToFile answers when the output would pass its limit.
constexpr int kPastOutputLimit = -100;
// Streams `source` through an inflater or deflater into `destination`: 0,
// a zlib code, 1 when the output cannot be made, -1 when a read or write
// fails (`writeError` then holds the write's error number) or
// kPastOutputLimit past `limit` output bytes (0: none). A `fresh`
// destination must not exist yet (nor be a link): it is made, never opened.
int zlibFileToFile(const std::string& source, const std::string& destination, bool inflating, uint64_t limit,
                   int& writeError, bool fresh = false);

}  // namespace

// ---- request headers -------------------------------------------------------

void NetHTTPRequest::buildRequestHeaders() {
  Lock lock(cancelledLock_);
  if (d_->haveBuiltRequestHeaders) return;
  d_->haveBuiltRequestHeaders = true;
  if (mainRequest_) {
    const plat::HttpHeaders mainHeaders = mainRequest_->requestHeaders();
    for (const auto& [n, v] : mainHeaders.fields()) d_->requestHeaders.set(n, v);
    return;
  }
  // A Cookie the caller set (a field or cookies of its own) is a credential
  // like any other; only what the store adds for each address is not.
  d_->callerSetCookie = d_->requestHeaders.contains("Cookie") || !d_->requestCookies.empty();
  if (d_->useCookiePersistance) {
    auto stored = plat::HttpCookieStorage::shared().cookiesForUrl(*d_->url);
    d_->requestCookies.insert(d_->requestCookies.end(), stored.begin(), stored.end());
  }
  if (!d_->requestCookies.empty()) {
    std::string header;
    for (const auto& c : d_->requestCookies) header += (header.empty() ? "" : "; ") + c.name + "=" + c.value;
    d_->requestHeaders.set("Cookie", header);
  }
  if (!d_->requestHeaders.contains("User-Agent"))
    if (auto agent = defaultUserAgentString()) d_->requestHeaders.set("User-Agent", *agent);
  if (d_->allowCompressedResponse) d_->requestHeaders.set("Accept-Encoding", "gzip");
  if (d_->shouldCompressRequestBody) d_->requestHeaders.set("Content-Encoding", "gzip");
  if (d_->allowResumeForFileDownloads && !d_->downloadDestinationPath.empty() && !d_->temporaryFileDownloadPath.empty() &&
      fileExists(d_->temporaryFileDownloadPath)) {
    struct stat st;
    if (::stat(d_->temporaryFileDownloadPath.c_str(), &st) != 0) {
      failWithError(netRequestError(Code::FileManagement, plat::format("Failed to get attributes for file at path '%@'",
                                                                       plat::shownPath(d_->temporaryFileDownloadPath))));
      return;
    }
    d_->partialDownloadSize = uint64_t(st.st_size);
    d_->requestHeaders.set("Range", plat::format("bytes=%llu-", (unsigned long long)d_->partialDownloadSize));
  }
}

std::optional<std::string> NetHTTPRequest::defaultUserAgentString() {
  plat::Bundle& b = plat::Bundle::main();
  std::string name = b.objectForInfoDictionaryKey("CFBundleDisplayName").asString();
  if (name.empty()) name = b.objectForInfoDictionaryKey("CFBundleName").asString();
  if (name.empty()) return std::nullopt;
  std::string shortVersion = b.objectForInfoDictionaryKey("CFBundleShortVersionString").asString();
  std::string build = b.objectForInfoDictionaryKey("CFBundleVersion").asString();
  std::string version;
  if (!shortVersion.empty() && !build.empty())
    version = shortVersion == build ? shortVersion : plat::format("%@ rv:%@", shortVersion, build);
  else
    version = shortVersion.empty() ? build : shortVersion;
  const char* lang = std::getenv("LANG");
  std::string locale = lang && *lang ? std::string(lang).substr(0, std::string(lang).find('.')) : "en_US";
  if (locale == "C" || locale == "POSIX") locale = "en_US";
  utsname u{};
  uname(&u);
  return plat::format("%@ %@ (%@; %@ %@; %@)", name, version, std::string(u.machine), std::string(u.sysname),
                      std::string(u.release), locale);
}

// ---- response head ---------------------------------------------------------

bool NetHTTPRequest::readResponseHeadersReturningAuthenticationFailure() {
  d_->authenticationChallengeInProgress = false;
  const auto& response = d_->stream->response();
  d_->responseHeaders = response.headers();
  d_->responseStatusCode = response.statusCode();
  d_->responseStatusMessage = response.statusLine();
  // A 407 is never the proxy's here (the engine answers or refuses its
  // proxy's): from an origin it is that origin's answer.
  if (d_->responseStatusCode == 401) {
    d_->authenticationChallengeInProgress = true;
    return true;
  }
  // Credentials that got through are remembered for the session.
  if (!d_->requestAuthentication && !d_->username.empty() && !d_->password.empty() && d_->useSessionPersistance &&
      !d_->crossedHost)
    storeSessionCredentials(plat::HttpCredentials{d_->username, d_->password, d_->domain});

  // Lengths are 64-bit: a body over 2 GiB keeps its true size.
  if (auto length = response.contentLength()) {
    d_->contentLength = *length;
    if (mainRequest_) {
      Lock l(mainRequest_->cancelledLock_);
      mainRequest_->d_->contentLength = *length;
    }
    if (d_->showAccurateProgress && d_->shouldResetProgressIndicators)
      resetDownloadProgress(d_->contentLength + d_->partialDownloadSize);
  }

  d_->responseEncoding = d_->defaultResponseEncoding;
  if (auto type = d_->responseHeaders->value("Content-Type")) {
    std::string lower = *type;
    for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("charset=");
    if (at != std::string::npos) {
      std::string name = type->substr(at + 8);
      name = name.substr(0, name.find(';'));
      while (!name.empty() && (name.back() == ' ' || name.back() == '"')) name.pop_back();
      while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.erase(0, 1);
      if (auto e = encodingForCharset(name)) d_->responseEncoding = *e;
    }
  }

  d_->responseCookies = plat::HttpCookie::fromHeaders(*d_->responseHeaders, *d_->url, wallNow());
  if (d_->useCookiePersistance && !d_->responseCookies.empty()) {
    plat::HttpCookieStorage::shared().setCookies(d_->responseCookies);
    for (const auto& c : d_->responseCookies) addSessionCookie(c);
  }

  // Redirects as the one policy of every HTTP layer says
  // (plat::UrlRedirectRule). A request that carried a body or a credential
  // is not sent on to another origin: the 3xx is its answer.
  int status = d_->responseStatusCode;
  auto location = d_->responseHeaders->value("Location");
  if (d_->shouldRedirect && location && plat::UrlRedirectRule::follows(status)) {
    auto next = d_->url->resolve(*location);
    if (next && (next->scheme() == "http" || next->scheme() == "https")) {
      // The store's cookies are not the caller's credential: every hop gets
      // its own URL's from the store. The caller's own Cookie is one.
      plat::HttpHeaders sent = d_->message.headers;
      if (!d_->callerSetCookie) sent.remove("Cookie");
      const bool carriesBody = d_->postLength > 0 || !d_->postBody.empty() || !d_->postBodyFilePath.empty();
      d_->carriedBodyOrCredential |= carriesBody || plat::UrlRedirectRule::carriesCredential(sent, *d_->url);
      if (!plat::UrlRedirectRule::mayGo(*d_->url, *next, d_->carriedBodyOrCredential)) return false;
      const auto hop = plat::UrlRedirectRule::hop(status, d_->method);
      if (!hop.keepsBody) {
        d_->method = hop.method;
        removePostDataFile();
        d_->postBody.clear();
        d_->compressedPostBody.clear();
        d_->postBodyFilePath.clear();
        d_->compressedPostBodyFilePath.clear();
        d_->postLength = 0;
        // A 303 starts the request's fields afresh.
        if (status == 303) d_->requestHeaders.clear();
        else plat::UrlRedirectRule::dropBodyFields(d_->requestHeaders);
      }
      if (!plat::UrlRedirectRule::sameOrigin(*next, *d_->url)) d_->crossedHost = true;
      // Cookies are chosen per URL: the next hop gets its own from the store.
      d_->requestHeaders.remove("Cookie");
      d_->haveBuiltRequestHeaders = false;
      d_->url = next;
      d_->needsRedirect = true;
      d_->requestCookies.clear();
    }
  }
  return false;
}

void NetHTTPRequest::handleHeaders() {
  if (readResponseHeadersReturningAuthenticationFailure()) {
    // Answered on the worker's next pass, outside the lock.
    d_->challengePending = true;
    return;
  }
  // A body announced past the largest download is refused before any of it
  // is read, and before the caller hears of its headers. (A HEAD answer
  // announces a body it does not carry.)
  if (!d_->needsRedirect && d_->method != "HEAD") {
    const auto announced = d_->stream->response().contentLength();
    if (announced && passesMaxDownloadSize(*announced)) {
      failResponseTooLarge();
      return;
    }
  }
  auto delegate = d_->delegate;
  HeadSelector head = d_->didHead;
  if (head && !delegate.expired()) {
    // A snapshot: a redirect may reset the request's own fields before the
    // main thread gets to this call.
    NetResponseHead snapshot{d_->responseStatusCode, d_->responseStatusMessage, *d_->responseHeaders,
                             d_->contentLength};
    auto self = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
    deliver([self, delegate, head, snapshot] {
      if (auto d = delegate.lock()) head(*d, *self, snapshot);
    });
  }
}

// ---- body ------------------------------------------------------------------

int NetHTTPRequest::writeDownloadBytes(const uint8_t* data, size_t n) {
  if (d_->fileFd < 0) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (d_->allowResumeForFileDownloads && !d_->temporaryFileDownloadPath.empty()) {
      flags |= O_APPEND;
    } else {
      d_->temporaryFileDownloadPath = uniqueTemporaryPath();
      flags |= O_TRUNC;
    }
    d_->fileFd = ::open(d_->temporaryFileDownloadPath.c_str(), flags, 0600);
    if (d_->fileFd < 0) return errno;
  }
  return plat::writeFully(d_->fileFd, data, n);
}

bool NetHTTPRequest::passesMaxDownloadSize(uint64_t bytes) const {
  const uint64_t limit = d_->maxDownloadSize;
  const uint64_t had = d_->partialDownloadSize + d_->totalBytesRead;
  return limit > 0 && (had > limit || bytes > limit - had);
}

void NetHTTPRequest::failResponseTooLarge() {
  const uint64_t limit = d_->maxDownloadSize;
  cancelLoad();
  // Nothing past the limit is worth resuming: the partial file goes too.
  removeTemporaryDownloadFile();
  failWithError(responseTooLarge(limit));
}

void NetHTTPRequest::handleBytesAvailable() {
  if (!d_->responseHeaders || d_->needsRedirect || d_->challengePending) return;
  // A body of unknown length takes everything the connection has buffered
  // in this pass, in the largest slices: its progress only shows at the end,
  // so nothing is lost by reading more per pass. Sized bodies keep one read
  // per pass, and so does a throttled download, which the limiter meters
  // read by read.
  const bool sized = d_->stream->response().contentLength().has_value();
  const uint64_t length = d_->contentLength;
  const size_t slice = !sized ? 65536 : length <= 65536 ? 2048 : length <= 262144 ? 16384 : 65536;
  do {
    size_t size = NetBandwidthThrottle::cutDownloadReadLength(slice);
    if (size == 0) size = 1;
    d_->readBuffer.resize(std::max(d_->readBuffer.size(), size));
    size_t n = d_->stream->read(d_->readBuffer.data(), size);
    if (n == 0) return;
    if (passesMaxDownloadSize(n)) {
      failResponseTooLarge();
      return;
    }
    d_->totalBytesRead += n;
    d_->lastActivityTime = now();
    NetBandwidthThrottle::incrementBandwidthUsedInLastSecond(n);
    if (d_->downloadDestinationPath.empty()) {
      d_->rawResponseData.insert(d_->rawResponseData.end(), d_->readBuffer.begin(), d_->readBuffer.begin() + long(n));
    } else if (const int err = writeDownloadBytes(d_->readBuffer.data(), n); err != 0) {
      // Named before cancelLoad() removes the file and forgets its path.
      const std::string path = d_->temporaryFileDownloadPath;
      cancelLoad();
      failWithError(netRequestError(Code::FileManagement,
                                    plat::format("Failed to write to file at path '%@'", plat::shownPath(path)),
                                    systemError(err)));
      return;
    }
  } while (!sized && !NetBandwidthThrottle::isBandwidthThrottled() && d_->stream->hasBytesAvailable());
}

void NetHTTPRequest::handleStreamComplete() {
  if (d_->needsRedirect || d_->challengePending) return;
  // Complete from here on: a cancel now does nothing, and does not wait for
  // the file work that finishCompletion() does outside the lock.
  complete_ = true;
  updateProgressIndicators();
  if (d_->stream) d_->stream->close();
  removePostDataFile();
  if (d_->fileFd >= 0) {
    ::close(d_->fileFd);
    d_->fileFd = -1;
  }
  d_->completionPending = true;
}

void NetHTTPRequest::finishCompletion() {
  std::string temp, dest, part;
  bool compressed;
  uint64_t limit;
  {
    Lock lock(cancelledLock_);
    d_->completionPending = false;
    if (!d_->downloadDestinationPath.empty()) temp = d_->temporaryFileDownloadPath;
    dest = d_->downloadDestinationPath;
    compressed = isResponseCompressed();
    limit = d_->maxDownloadSize;
    part = d_->inflatingFilePath;
  }
  std::optional<plat::Error> fileError;
  bool moved = false;
  if (!temp.empty()) {
    if (compressed) {
      // Inflated into a temporary file of its own, then renamed like a plain
      // body: nothing of it lies beside the destination meanwhile, a failed
      // inflate leaves whatever was at the destination as it was, and the
      // inflated bytes are held to the largest download too.
      if (part.empty()) part = uniqueTemporaryPath();
      int writeError = 0;
      const int rc = zlibFileToFile(temp, part, true, limit, writeError, true);
      if (rc == kPastOutputLimit) {
        fileError = responseTooLarge(limit);
      } else if (rc != 0) {
        fileError = netRequestError(Code::FileManagement,
                                    plat::format("Decompression of %@ failed with code %hi", plat::shownPath(temp), rc),
                                    writeError != 0 ? systemError(writeError) : nullptr);
      } else if (::rename(part.c_str(), dest.c_str()) != 0) {
        const int err = errno;
        fileError = netRequestError(Code::FileManagement,
                                    plat::format("Failed to move file from '%@' to '%@'", plat::shownPath(part),
                                                 plat::shownPath(dest)),
                                    systemError(err));
      }
      // A part that could not be made is not ours to remove.
      if (fileError && rc != 1) ::unlink(part.c_str());
      ::unlink(temp.c_str());
      moved = true;
    } else if (::rename(temp.c_str(), dest.c_str()) != 0) {
      // rename() replaces the destination in one step.
      const int err = errno;
      fileError = netRequestError(Code::FileManagement, plat::format("Failed to move file from '%@' to '%@'",
                                                                     plat::shownPath(temp), plat::shownPath(dest)),
                                  systemError(err));
    } else {
      moved = true;
    }
  }
  Lock lock(cancelledLock_);
  if (moved) d_->temporaryFileDownloadPath.clear();
  if (fileError)
    failWithError(*fileError);
  else
    requestFinished();
}

void NetHTTPRequest::removeTemporaryDownloadFile() {
  if (d_->temporaryFileDownloadPath.empty()) return;
  if (::unlink(d_->temporaryFileDownloadPath.c_str()) != 0 && errno != ENOENT)
    failWithError(netRequestError(Code::FileManagement, plat::format("Failed to delete file at path '%@'",
                                                                     plat::shownPath(d_->temporaryFileDownloadPath))));
  d_->temporaryFileDownloadPath.clear();
}

bool NetHTTPRequest::isResponseCompressed() const {
  Lock lock(cancelledLock_);
  if (!d_->responseHeaders) return false;
  auto enc = d_->responseHeaders->value("Content-Encoding");
  return enc && enc->find("gzip") != std::string::npos;
}

std::optional<std::vector<uint8_t>> NetHTTPRequest::responseData() const {
  Lock lock(cancelledLock_);
  if (d_->rawResponseData.empty()) return std::nullopt;
  if (isResponseCompressed()) return uncompressZippedData(d_->rawResponseData, d_->maxDownloadSize);
  return d_->rawResponseData;
}

std::optional<std::string> NetHTTPRequest::responseString() const {
  auto data = responseData();
  if (!data) return std::nullopt;
  unsigned encoding = responseEncoding();
  std::string raw(data->begin(), data->end());
  if (encoding == kStringEncodingUTF8 || encoding == 1) return raw;
  const char* from = iconvNameFor(encoding);
  if (!from) return std::nullopt;
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == iconv_t(-1)) return std::nullopt;
  std::string out(raw.size() * 4 + 16, '\0');
  char* in = raw.data();
  size_t inLeft = raw.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// ---- session cookies -------------------------------------------------------

std::vector<plat::HttpCookie> NetHTTPRequest::sessionCookies() {
  std::lock_guard<std::mutex> lock(sessionCookieMutex());
  return sessionCookieList();
}

void NetHTTPRequest::setSessionCookies(std::vector<plat::HttpCookie> cookies) {
  std::lock_guard<std::mutex> lock(sessionCookieMutex());
  for (const auto& c : sessionCookieList()) plat::HttpCookieStorage::shared().deleteCookie(c);
  sessionCookieList() = std::move(cookies);
}

void NetHTTPRequest::addSessionCookie(const plat::HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(sessionCookieMutex());
  auto& list = sessionCookieList();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->sameIdentity(cookie)) {
      list.erase(it);
      break;
    }
  list.push_back(cookie);
}

// ---- gzip ------------------------------------------------------------------

std::optional<std::vector<uint8_t>> NetHTTPRequest::uncompressZippedData(const std::vector<uint8_t>& data,
                                                                       uint64_t maxSize) {
  if (data.empty()) return data;
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out(data.size() + data.size() / 2);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  int status = Z_OK;
  bool pastLimit = false;
  while (status == Z_OK) {
    if (z.total_out >= out.size()) out.resize(out.size() + data.size() / 2 + 1);
    z.next_out = out.data() + z.total_out;
    z.avail_out = uInt(out.size() - z.total_out);
    status = inflate(&z, Z_SYNC_FLUSH);
    pastLimit = maxSize > 0 && z.total_out > maxSize;
    if (pastLimit) break;
    if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // input ended early
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  size_t total = z.total_out;
  inflateEnd(&z);
  if (pastLimit || status != Z_STREAM_END) return std::nullopt;
  out.resize(total);
  return out;
}

namespace {

// Streams `in` to `out` through an inflater or deflater in 16 KiB chunks.
int pumpZlib(FILE* in, int out, bool inflating, uint64_t limit, int& writeError) {
  z_stream z{};
  int rc = inflating ? inflateInit2(&z, 15 + 32) : deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return rc;
  unsigned char inBuf[16384], outBuf[16384];
  int status = Z_OK;
  bool atEnd = false;
  uint64_t written = 0;
  while (status != Z_STREAM_END) {
    size_t n = std::fread(inBuf, 1, sizeof inBuf, in);
    if (std::ferror(in)) {
      status = -1;
      break;
    }
    atEnd = std::feof(in);
    if (inflating && n == 0 && atEnd) {
      status = -3;  // the input ended before the stream did
      break;
    }
    z.next_in = inBuf;
    z.avail_in = uInt(n);
    do {
      z.next_out = outBuf;
      z.avail_out = sizeof outBuf;
      status = inflating ? inflate(&z, Z_NO_FLUSH) : deflate(&z, atEnd ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_NEED_DICT) status = -3;
      if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR || status == -3) goto done;
      size_t have = sizeof outBuf - z.avail_out;
      if (limit > 0 && have > limit - written) {
        status = kPastOutputLimit;
        goto done;
      }
      written += have;
      if (have && (writeError = plat::writeFully(out, outBuf, have)) != 0) {
        status = -1;
        goto done;
      }
    } while (z.avail_out == 0);
    if (!inflating && atEnd && status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
done:
  if (inflating)
    inflateEnd(&z);
  else
    deflateEnd(&z);
  return status == Z_STREAM_END ? 0 : status;
}

int zlibFileToFile(const std::string& source, const std::string& destination, bool inflating, uint64_t limit,
                   int& writeError, bool fresh) {
  const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL | O_NOFOLLOW : O_TRUNC),
                         0600);
  if (out < 0) {
    writeError = errno;
    return 1;
  }
  FILE* in = std::fopen(source.c_str(), "rbe");
  if (!in) {
    ::close(out);
    return -1;
  }
  int rc = pumpZlib(in, out, inflating, limit, writeError);
  std::fclose(in);
  if (::close(out) != 0 && rc == 0) {
    writeError = errno;
    rc = -1;
  }
  return rc;
}

}  // namespace

int NetHTTPRequest::uncompressZippedDataFromFile(const std::string& source, const std::string& destination) {
  int ignored = 0;
  return zlibFileToFile(source, destination, true, 0, ignored);
}

int NetHTTPRequest::compressDataFromFile(const std::string& source, const std::string& destination) {
  int ignored = 0;
  return zlibFileToFile(source, destination, false, 0, ignored);
}

std::optional<std::vector<uint8_t>> NetHTTPRequest::compressData(const std::vector<uint8_t>& data) {
  if (data.empty()) return data;
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out(16384);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  int status;
  do {
    if (z.total_out >= out.size()) out.resize(out.size() + 16384);
    z.next_out = out.data() + z.total_out;
    z.avail_out = uInt(out.size() - z.total_out);
    status = deflate(&z, Z_FINISH);
  } while (status == Z_OK || (status == Z_BUF_ERROR && z.avail_out == 0));
  size_t total = z.total_out;
  deflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(total);
  return out;
}

}  // namespace net
