/*
 * Decodes one zip entry's raw bytes as they arrive, and encodes contents back into raw bytes.
 * ZipEntryDecoder keeps all its progress in State. feed decrypts with ZipCipher, swallows the
 * 12-byte header and checks its last byte, then passes stored bytes on or inflates them in 64 KiB
 * pieces. Every decoded piece goes through State::emit, which counts it, adds it to the CRC-32 and
 * hands it to the sink. finish comes after the last feed and judges the whole entry, while
 * encodeZipEntry deflates and then encrypts behind a header.
 */
#include "pose/detail/ZipEntryCodec.h"

#include <zlib.h>

#include <random>
#include <vector>

namespace pose::detail {

namespace {

// The traditional zip cipher (PKWARE): three 32-bit keys stirred by every
// plain-text byte.
class ZipCipher {
 public:
  explicit ZipCipher(const std::string& password) : table_(get_crc_table()) {
    for (unsigned char c : password) update(c);
  }
  // Both directions stir the keys with the plain byte, so decrypt and encrypt stay in step only
  // over the same byte sequence from the same password.
  uint8_t decrypt(uint8_t c) {
    uint8_t plain = c ^ stream();
    update(plain);
    return plain;
  }
  uint8_t encrypt(uint8_t plain) {
    uint8_t c = plain ^ stream();
    update(plain);
    return c;
  }

 private:
  uint32_t crc(uint32_t c, uint8_t b) const { return static_cast<uint32_t>(table_[(c ^ b) & 0xff]) ^ (c >> 8); }
  uint8_t stream() const {
    uint32_t t = (keys_[2] & 0xffff) | 2;
    return static_cast<uint8_t>(((t * (t ^ 1)) >> 8) & 0xff);
  }
  void update(uint8_t c) {
    keys_[0] = crc(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
    keys_[2] = crc(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
  }
  const z_crc_t* table_;
  uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

constexpr size_t kHeaderSize = 12;
constexpr size_t kOutChunk = 64 * 1024;

}  // namespace

// Persists across feed calls: headerSeen carries the encryption header over call boundaries, and
// once failed is set every later feed and finish returns false.
struct ZipEntryDecoder::State {
  ZipEntryFacts facts;
  Sink sink;
  std::optional<ZipCipher> cipher;
  size_t headerSeen = 0;
  bool failed = false;
  bool inflating = false;
  bool streamEnded = false;
  z_stream z{};
  uint64_t produced = 0;
  uint32_t crc = 0;
  std::vector<char> plain, out;

  // The size limit is checked before the CRC and the sink, so a piece that would run past the
  // declared size never reaches the sink.
  bool emit(const char* p, size_t n) {
    produced += n;
    if (produced > facts.uncompressedSize) return false;
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
    return sink(p, n);
  }
};

ZipEntryDecoder::ZipEntryDecoder(const ZipEntryFacts& facts, const std::string& password, Sink sink)
    : s_(std::make_unique<State>()) {
  s_->facts = facts;
  s_->sink = std::move(sink);
  s_->out.resize(kOutChunk);
  if (facts.encrypted) {
    if (password.empty()) s_->failed = true;
    else s_->cipher.emplace(password);
  }
  // Negative window bits ask zlib for a raw deflate stream without its own header, the form zip
  // entries hold.
  if (facts.method == Z_DEFLATED) {
    if (inflateInit2(&s_->z, -MAX_WBITS) != Z_OK) s_->failed = true;
    else s_->inflating = true;
  } else if (facts.method != 0) {
    s_->failed = true;  // only stored and deflated entries exist in our archives
  }
}

ZipEntryDecoder::~ZipEntryDecoder() {
  if (s_->inflating) inflateEnd(&s_->z);
}

bool ZipEntryDecoder::feed(const char* bytes, size_t size) {
  State& s = *s_;
  if (s.failed) return false;
  const char* p = bytes;
  size_t n = size;
  if (s.cipher) {
    s.plain.resize(size);
    size_t used = 0;
    for (size_t i = 0; i < size; ++i) {
      uint8_t c = s.cipher->decrypt(static_cast<uint8_t>(bytes[i]));
      // The first 12 decrypted bytes are header, not contents, even when they span several calls;
      // for example, a first feed of 20 bytes yields 8 bytes of contents.
      if (s.headerSeen < kHeaderSize) {
        if (++s.headerSeen == kHeaderSize && c != s.facts.checkByte) return !(s.failed = true);
        continue;
      }
      s.plain[used++] = static_cast<char>(c);
    }
    p = s.plain.data();
    n = used;
  }
  // A feed that held only header bytes ends here successfully.
  if (n == 0) return true;
  if (!s.inflating) {
    if (!s.emit(p, n)) return !(s.failed = true);
    return true;
  }
  if (s.streamEnded) return !(s.failed = true);  // bytes after the end of the deflate stream
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
  s.z.avail_in = static_cast<uInt>(n);
  // Each round gives zlib a fresh 64 KiB output buffer. A round that produces nothing and does not
  // end the stream, while input and output room both remain, means zlib cannot progress, so it
  // counts as corrupt data.
  while (s.z.avail_in > 0 && !s.streamEnded) {
    s.z.next_out = reinterpret_cast<Bytef*>(s.out.data());
    s.z.avail_out = static_cast<uInt>(s.out.size());
    int r = inflate(&s.z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) return !(s.failed = true);
    size_t got = s.out.size() - s.z.avail_out;
    if (got && !s.emit(s.out.data(), got)) return !(s.failed = true);
    if (r == Z_STREAM_END) s.streamEnded = true;
    else if (got == 0 && s.z.avail_in > 0 && s.z.avail_out > 0) return !(s.failed = true);
  }
  // Output still held inside zlib once the input is used up.
  while (!s.streamEnded) {
    s.z.next_out = reinterpret_cast<Bytef*>(s.out.data());
    s.z.avail_out = static_cast<uInt>(s.out.size());
    int r = inflate(&s.z, Z_NO_FLUSH);
    size_t got = s.out.size() - s.z.avail_out;
    // Here Z_BUF_ERROR only means zlib had nothing more to give; the loop stops at the first round
    // that produces nothing.
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return !(s.failed = true);
    if (got && !s.emit(s.out.data(), got)) return !(s.failed = true);
    if (r == Z_STREAM_END) s.streamEnded = true;
    if (got == 0) break;
  }
  return true;
}

bool ZipEntryDecoder::finish() {
  State& s = *s_;
  if (s.failed) return false;
  // Success needs the whole header, a completed deflate stream for deflated entries, and exactly
  // the declared size and CRC.
  if (s.cipher && s.headerSeen < kHeaderSize) return false;
  if (s.inflating && !s.streamEnded) return false;
  return s.produced == s.facts.uncompressedSize && s.crc == s.facts.crc;
}

std::string encodeZipEntry(std::string_view contents, int method, const std::string& password, uint32_t crc) {
  std::string body;
  if (method == Z_DEFLATED) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    body.resize(deflateBound(&z, static_cast<uLong>(contents.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
    z.avail_in = static_cast<uInt>(contents.size());
    z.next_out = reinterpret_cast<Bytef*>(body.data());
    z.avail_out = static_cast<uInt>(body.size());
    deflate(&z, Z_FINISH);
    body.resize(z.total_out);
    deflateEnd(&z);
  } else {
    body.assign(contents);
  }
  if (password.empty()) return body;
  ZipCipher cipher(password);
  std::random_device rd;
  std::string out;
  out.reserve(kHeaderSize + body.size());
  // Ten random bytes come first, then the CRC's third and top bytes; the top byte ends the header,
  // and the decoder compares it with checkByte.
  for (size_t i = 0; i < kHeaderSize - 2; ++i) out.push_back(static_cast<char>(cipher.encrypt(rd() & 0xff)));
  out.push_back(static_cast<char>(cipher.encrypt(static_cast<uint8_t>(crc >> 16))));
  out.push_back(static_cast<char>(cipher.encrypt(static_cast<uint8_t>(crc >> 24))));
  for (char c : body) out.push_back(static_cast<char>(cipher.encrypt(static_cast<uint8_t>(c))));
  return out;
}

}  // namespace pose::detail
