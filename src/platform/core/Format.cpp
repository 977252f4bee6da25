/*
 * Implements printf-style formatting over a list of FormatArg values. formatArgs walks the format
 * and parses each conversion's flags, width and precision. It then takes the next argument and
 * converts its stored variant to what the conversion wants through the to... helpers. Numbers go
 * to snprintf with a rebuilt spec; strings, characters and pointers are padded here.
 */
#include "platform/core/Format.h"

#include <cstdio>

#include "platform/core/Error.h"

namespace plat {

// Bools and integers become numbers, reals doubles, and any other Value its description text.
FormatArg::FormatArg(const Value& v) {
  switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer: v_ = v.asInt(); break;
    case Value::Type::Real: v_ = v.asDouble(); break;
    default: v_ = v.description(); break;
  }
}

FormatArg::FormatArg(const Error& e) : v_(e.description()) {}

namespace {

int64_t toSigned(const FormatArg::Storage& s) {
  if (auto p = std::get_if<int64_t>(&s)) return *p;
  if (auto p = std::get_if<uint64_t>(&s)) return static_cast<int64_t>(*p);
  if (auto p = std::get_if<double>(&s)) return static_cast<int64_t>(*p);
  // Text reads as its leading decimal digits, 0 when there are none; a double is truncated toward
  // zero.
  if (auto p = std::get_if<std::string>(&s)) return std::strtoll(p->c_str(), nullptr, 10);
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(std::get<const void*>(s)));
}

uint64_t toUnsigned(const FormatArg::Storage& s) {
  if (auto p = std::get_if<uint64_t>(&s)) return *p;
  // Negative values convert modulo 2^64, so -1 under %u or %x prints 18446744073709551615 or
  // ffffffffffffffff.
  return static_cast<uint64_t>(toSigned(s));
}

double toDouble(const FormatArg::Storage& s) {
  if (auto p = std::get_if<double>(&s)) return *p;
  if (auto p = std::get_if<int64_t>(&s)) return static_cast<double>(*p);
  if (auto p = std::get_if<uint64_t>(&s)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::string>(&s)) return std::strtod(p->c_str(), nullptr);
  return 0.0;
}

std::string toText(const FormatArg::Storage& s) {
  if (auto p = std::get_if<std::string>(&s)) return *p;
  if (auto p = std::get_if<int64_t>(&s)) return std::to_string(*p);
  if (auto p = std::get_if<uint64_t>(&s)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&s)) {
    char buf[64];
    // %g keeps six significant digits: 0.1 gives "0.1" and 1234567.0 gives "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", *p);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", std::get<const void*>(s));
  return buf;
}

// Pads text to a field width, honouring the '-' flag.
std::string pad(std::string text, const std::string& flags, int width) {
  // Width 0, or text already that wide, leaves the text alone; only '-' is honoured, so the '0'
  // flag still pads strings with spaces.
  if (width <= 0 || static_cast<int>(text.size()) >= width) return text;
  std::string fill(static_cast<size_t>(width) - text.size(), ' ');
  return flags.find('-') != std::string::npos ? text + fill : fill + text;
}

}  // namespace

std::string formatArgs(const std::string& fmt, const std::vector<FormatArg>& args) {
  std::string out;
  size_t next = 0;
  const size_t n = fmt.size();
  for (size_t i = 0; i < n; ++i) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    size_t start = i++;
    if (i >= n) {
      out += '%';
      break;
    }
    if (fmt[i] == '%') {
      out += '%';
      continue;
    }
    std::string flags;
    while (i < n && std::string("-+ #0").find(fmt[i]) != std::string::npos) flags += fmt[i++];
    int width = 0;
    while (i < n && fmt[i] >= '0' && fmt[i] <= '9') width = width * 10 + (fmt[i++] - '0');
    int precision = -1;
    if (i < n && fmt[i] == '.') {
      ++i;
      precision = 0;
      while (i < n && fmt[i] >= '0' && fmt[i] <= '9') precision = precision * 10 + (fmt[i++] - '0');
    }
    while (i < n && std::string("hlqLjzt").find(fmt[i]) != std::string::npos) ++i;
    // A spec cut off by the end of the format, such as a trailing "%5.", is copied literally and
    // uses no argument.
    if (i >= n) {
      out += fmt.substr(start);
      break;
    }
    char conv = fmt[i];
    const FormatArg* arg = next < args.size() ? &args[next] : nullptr;
    // Length modifiers were skipped above because every integer reaches snprintf as long long:
    // "%-8.3ld" becomes "%-8.3" plus "lld".
    std::string spec = "%" + flags + (width ? std::to_string(width) : "") +
                       (precision >= 0 ? "." + std::to_string(precision) : "");
    char buf[512];
    switch (conv) {
      case '@':
      case 's': {
        ++next;
        std::string text = arg ? toText(arg->storage()) : "(null)";
        // Precision cuts by bytes before padding: "%.3@" of "abcdef" gives "abc".
        if (precision >= 0 && static_cast<int>(text.size()) > precision) text.resize(static_cast<size_t>(precision));
        out += pad(text, flags, width);
        break;
      }
      case 'd':
      case 'i': {
        ++next;
        std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), static_cast<long long>(arg ? toSigned(arg->storage()) : 0));
        out += buf;
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        ++next;
        std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(),
                      static_cast<unsigned long long>(arg ? toUnsigned(arg->storage()) : 0));
        out += buf;
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        ++next;
        std::snprintf(buf, sizeof buf, (spec + conv).c_str(), arg ? toDouble(arg->storage()) : 0.0);
        out += buf;
        break;
      }
      case 'c': {
        ++next;
        // The value is narrowed to one char, so 65 prints "A".
        out += pad(std::string(1, static_cast<char>(arg ? toSigned(arg->storage()) : 0)), flags, width);
        break;
      }
      case 'p': {
        ++next;
        // %p ignores flags and width; a pointer prints through "%p", any other argument as its
        // text.
        out += arg ? toText(arg->storage()) : "0x0";
        break;
      }
      // No argument is taken here, so the next conversion gets the one this would have used.
      default:
        // Unknown conversion: copy it as it stands.
        out += fmt.substr(start, i - start + 1);
        break;
    }
  }
  return out;
}

std::string sizeInWords(uint64_t bytes, int finer) {
  constexpr uint64_t kMegabyte = uint64_t{1} << 20, kGigabyte = uint64_t{1} << 30;
  char text[48];
  // Under 1 MiB, or at finer 2 and above, exact bytes; gigabytes get one more decimal than
  // megabytes. At finer 0, 3 GiB gives "3.0 GB" and 256 MiB "256 MB"; at finer 1 they give "3.00
  // GB" and "256.0 MB".
  if (finer >= 2 || bytes < kMegabyte)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else if (bytes >= kGigabyte)
    std::snprintf(text, sizeof text, "%.*f GB", 1 + finer, double(bytes) / double(kGigabyte));
  else
    std::snprintf(text, sizeof text, "%.*f MB", finer, double(bytes) / double(kMegabyte));
  return text;
}

}  // namespace plat
