/*
 * Turns a `Value` tree into bytes and back. `archive` writes the magic, the version byte and then
 * the root through the recursive `put`. `unarchive` checks that header and hands the rest to a
 * `Reader`, which walks the same tag layout with a cursor that only moves forward. Both sides
 * count nesting from zero and stop past `kMaxDepth`, so anything `archive` accepts can be read
 * back. Every `Reader` step checks the bytes left before it reads, and reports a failure as a
 * `Result` error.
 */
#include "platform/core/KeyedArchive.h"

#include <cstdint>
#include <cstring>

namespace plat {
namespace {

constexpr std::string_view kMagic = "VXKA";

enum Tag : unsigned char {
  kNull = 0, kFalse, kTrue, kInteger, kReal, kString, kDate, kData, kArray, kDictionary, kTagCount
};

Error failure(KeyedArchive::Code code, const char* what) {
  return Error::withDescription(KeyedArchive::kErrorDomain, code, std::string("KeyedArchive: ") + what);
}

// Unsigned LEB128: low seven bits first, with the high bit set on every byte but the last. For
// example, 300 becomes 0xAC 0x02, and 0 still takes one byte because the loop body runs at least
// once.
void putVarint(std::string& out, uint64_t v) {
  do {
    unsigned char byte = v & 0x7F;
    v >>= 7;
    out += static_cast<char>(byte | (v ? 0x80 : 0));
  } while (v);
}

// Eight bytes, least significant first, whatever the host's byte order; 1 becomes 01 followed by
// seven 00 bytes.
void putFixed(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// memcpy carries the bit pattern over unchanged, so negative zero and NaN payloads come back
// exactly as written.
void putDouble(std::string& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  putFixed(out, bits);
}

void putBytes(std::string& out, const void* data, size_t size) {
  putVarint(out, size);
  out.append(static_cast<const char*>(data), size);
}

// Appends one value and then its children, depth first. It returns false as soon as a value sits
// deeper than kMaxDepth, leaving `out` partly written; `archive` then drops it.
bool put(std::string& out, const Value& v, size_t depth) {
  if (depth > KeyedArchive::kMaxDepth) return false;
  switch (v.type()) {
    case Value::Type::Null: out += char(kNull); break;
    case Value::Type::Bool: out += char(v.asBool() ? kTrue : kFalse); break;
    case Value::Type::Integer:
      out += char(kInteger);
      // The cast keeps the two's-complement bits, so -1 is stored as eight 0xFF bytes.
      putFixed(out, static_cast<uint64_t>(v.asInt()));
      break;
    case Value::Type::Real:
      out += char(kReal);
      putDouble(out, v.asDouble());
      break;
    case Value::Type::String:
      out += char(kString);
      putBytes(out, v.asString().data(), v.asString().size());
      break;
    case Value::Type::Date:
      out += char(kDate);
      putDouble(out, v.asDate().secondsSince1970);
      break;
    case Value::Type::Data:
      out += char(kData);
      putBytes(out, v.asData().bytes.data(), v.asData().bytes.size());
      break;
    case Value::Type::Array:
      out += char(kArray);
      putVarint(out, v.asArray().size());
      for (const auto& e : v.asArray())
        if (!put(out, e, depth + 1)) return false;
      break;
    case Value::Type::Dictionary:
      out += char(kDictionary);
      putVarint(out, v.asDictionary().size());
      for (const auto& [key, e] : v.asDictionary()) {  // std::map: ascending keys
        putBytes(out, key.data(), key.size());
        if (!put(out, e, depth + 1)) return false;
      }
      break;
  }
  return true;
}

// A cursor over the bytes after the header. `at_` only grows and never passes the end, because
// each helper compares what it needs with the bytes left before it reads.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : s_(bytes) {}

  // Reads one tagged value at the cursor and recurses for array and dictionary elements with depth
  // one higher. A value at depth 65 fails with TooDeep before its tag is read.
  Result<Value> value(size_t depth) {
    if (depth > KeyedArchive::kMaxDepth) return failure(KeyedArchive::TooDeep, "nested too deeply");
    unsigned char tag;
    VX_TRY(byte(tag));
    switch (tag) {
      case kNull: return Value();
      case kFalse: return Value(false);
      case kTrue: return Value(true);
      case kInteger: {
        uint64_t bits;
        VX_TRY(fixed(bits));
        // Reverses the writer's cast, so eight 0xFF bytes give -1.
        return Value(static_cast<long long>(bits));
      }
      case kReal: {
        double d;
        VX_TRY(real(d));
        return Value(d);
      }
      case kDate: {
        double d;
        VX_TRY(real(d));
        return Value(Date{d});
      }
      case kString: {
        std::string_view text;
        VX_TRY(bytes(text));
        return Value(std::string(text));
      }
      case kData: {
        std::string_view raw;
        VX_TRY(bytes(raw));
        return Value(Data(std::string(raw)));
      }
      case kArray: {
        uint64_t count;
        VX_TRY(counted(count));
        Array items;
        // `counted` has already capped the count at the bytes left, and each element needs at
        // least its tag byte, so this reservation never exceeds the input's size.
        items.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
          auto item = VX_TRY(value(depth + 1));
          items.push_back(std::move(item));
        }
        return Value(std::move(items));
      }
      case kDictionary: {
        uint64_t count;
        VX_TRY(counted(count));
        Dictionary entries;
        for (uint64_t i = 0; i < count; ++i) {
          std::string_view key;
          VX_TRY(bytes(key));
          // Comparing with the last key kept is enough because keys must be strictly ascending. A
          // repeated or smaller key fails here, and the check lets `emplace_hint` append at the
          // end.
          if (!entries.empty() && !(entries.rbegin()->first < key))
            return failure(KeyedArchive::Malformed, "keys out of order or repeated");
          auto item = VX_TRY(value(depth + 1));
          entries.emplace_hint(entries.end(), std::string(key), std::move(item));
        }
        return Value(std::move(entries));
      }
      default: return failure(KeyedArchive::Malformed, "unknown value tag");
    }
  }

  // `unarchive` uses this to reject bytes left over after the root value.
  bool atEnd() const { return at_ == s_.size(); }

 private:
  Result<void> byte(unsigned char& out) {
    if (at_ >= s_.size()) return failure(KeyedArchive::Truncated, "truncated");
    out = static_cast<unsigned char>(s_[at_++]);
    return {};
  }
  Result<void> fixed(uint64_t& out) {
    // Written as "bytes left < 8" rather than "at_ + 8 > size"; since `at_` never exceeds the
    // size, the subtraction cannot wrap.
    if (s_.size() - at_ < 8) return failure(KeyedArchive::Truncated, "truncated");
    out = 0;
    for (int i = 0; i < 8; ++i) out |= uint64_t(static_cast<unsigned char>(s_[at_ + i])) << (8 * i);
    at_ += 8;
    return {};
  }
  Result<void> real(double& out) {
    uint64_t bits;
    VX_TRY(fixed(bits));
    std::memcpy(&out, &bits, sizeof out);
    return {};
  }
  Result<void> varint(uint64_t& out) {
    out = 0;
    // At most ten bytes. The tenth byte lands at shift 63, where only its lowest bit still fits in
    // 64 bits, so any other payload bit there is Malformed. A tenth byte that still has the
    // continuation bit set ends the loop and is Malformed too.
    for (int shift = 0; shift < 70; shift += 7) {
      unsigned char b;
      VX_TRY(byte(b));
      if (shift == 63 && (b & 0x7E)) return failure(KeyedArchive::Malformed, "length overflows");
      out |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return {};
    }
    return failure(KeyedArchive::Malformed, "length overflows");
  }
  Result<void> bytes(std::string_view& out) {
    uint64_t size;
    VX_TRY(varint(size));
    // The length is compared with the bytes left, not added to `at_`, so a length near 2^64 cannot
    // wrap around and pass the check.
    if (size > s_.size() - at_) return failure(KeyedArchive::Truncated, "truncated");
    out = s_.substr(at_, size);
    at_ += size;
    return {};
  }
  // A count of elements, each at least one byte long, so a hostile count
  // cannot make us reserve more than the input could hold.
  Result<void> counted(uint64_t& count) {
    VX_TRY(varint(count));
    if (count > s_.size() - at_) return failure(KeyedArchive::Truncated, "truncated");
    return {};
  }

  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace

// The header is the magic followed by `kVersion` as a single byte. On TooDeep the partly built
// output is discarded and only the error is returned.
Result<std::string> KeyedArchive::archive(const Value& root) {
  std::string out(kMagic);
  out += static_cast<char>(kVersion);
  if (!put(out, root, 0)) return failure(TooDeep, "nested too deeply");
  return out;
}

Result<Value> KeyedArchive::unarchive(std::string_view bytes) {
  // Input shorter than the header is Truncated when it is a prefix of the magic, for example the
  // magic without its version byte. Otherwise it is NotAnArchive.
  if (bytes.size() < kMagic.size() + 1) {
    if (kMagic.substr(0, bytes.size()) == bytes) return failure(Truncated, "truncated");
    return failure(NotAnArchive, "not an archive");
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) return failure(NotAnArchive, "not an archive");
  if (static_cast<unsigned char>(bytes[kMagic.size()]) != kVersion)
    return failure(UnsupportedVersion, "unsupported version");
  Reader reader(bytes.substr(kMagic.size() + 1));
  auto root = reader.value(0);
  // Leftover bytes are checked only after a successful read; a reader error is returned as it is.
  if (root && !reader.atEnd()) return failure(Malformed, "bytes after the archive");
  return root;
}

}  // namespace plat
