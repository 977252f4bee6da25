/*
 * Reads outline texts into SVGPath. PathDataReader walks "d" one position at a time. A byte that
 * cannot start a number sets the current command, and its case chooses relative or absolute.
 * execute() then takes that command's numbers, so numbers without a letter repeat the last
 * command. The reader keeps its own current point and the last curve's control points for smooth
 * curves. Polygon points use the same number scanner; polyline points use a separate byte-level
 * tokenizer.
 */
#include "pose/svg/SVGPathData.h"

#include <bitset>
#include <string>

#include "platform/core/Log.h"
#include "pose/svg/detail/SVGNumberScanner.h"

namespace pose::svg {

using detail::scanNumber;
using detail::skipPathSpace;

namespace {

// The range '-' to '9' holds '-', '.', '/' and the digits.
bool startsNumber(char c) { return c >= '-' && c <= '9'; }

class PathDataReader {
 public:
  PathDataReader(std::string_view d, const SVGPathDataDialect& dialect) : d_(d), dialect_(dialect) {}

  SVGPath read() {
    skipPathSpace(d_, pos_);
    while (pos_ < d_.size()) {
      size_t before = pos_;
      char c = d_[pos_];
      if (detail::isPathSpace(c)) {
        skipPathSpace(d_, pos_);
        continue;
      }
      if (!startsNumber(c)) {
        ++pos_;
        skipPathSpace(d_, pos_);
        // Bytes from 'a' upward are marked relative and shifted down by 'a' - 'A'. Every other
        // byte is kept as an absolute command as it stands.
        relative_ = c >= 'a';
        command_ = relative_ ? static_cast<char>(c - 'a' + 'A') : c;
      }
      if (!execute()) break;  // a command short of numbers ends the data
      // Guarantees progress. Example: in "Z 5" the repeated Z takes nothing, so the 5 is scanned
      // away here; a byte that is not a number is skipped by one.
      if (pos_ == before) {
        // A repeat that consumed nothing (numbers after Z, "/"): step over it.
        if (!scanNumber(d_, pos_)) ++pos_;
      }
    }
    return std::move(path_);
  }

 private:
  bool number(double& v) {
    auto n = scanNumber(d_, pos_);
    if (!n) return false;
    v = *n;
    return true;
  }
  bool point(plat::Point& p) { return number(p.x) && number(p.y); }
  // Relative points are offset from cur_ as it was before the command, so all three points of a
  // relative C share one origin.
  plat::Point rel(plat::Point p) const { return relative_ ? plat::Point{p.x + cur_.x, p.y + cur_.y} : p; }

  bool execute() {
    switch (command_) {
      case 'M': {
        plat::Point p;
        if (!point(p)) return false;
        cur_ = rel(p);
        path_.moveTo(cur_);
        // Further pairs after a move are implicit lines, relative when the move was. Only the flag
        // is cleared here; the curve record survives a move.
        command_ = 'L';
        lastWasCurve_ = false;
        return true;
      }
      case 'L': {
        plat::Point p;
        if (!point(p)) return false;
        cur_ = rel(p);
        path_.lineTo(cur_);
        // Zeroes the record. With reflectRecord, "L 10 10 S 20 20 30 30" reflects (0,0) about
        // (0,0), so the first control point is (0,0).
        resetRecord();
        return true;
      }
      case 'H': {
        double x;
        if (!number(x)) return false;
        cur_ = {relative_ ? cur_.x + x : x, cur_.y};
        path_.lineTo(cur_);
        resetRecord();
        return true;
      }
      case 'V': {
        double y;
        if (!number(y)) return false;
        cur_ = {cur_.x, relative_ ? cur_.y + y : y};
        path_.lineTo(cur_);
        resetRecord();
        return true;
      }
      case 'C': {
        plat::Point c1, c2, e;
        if (!point(c1) || !point(c2) || !point(e)) return false;
        c1 = rel(c1), c2 = rel(c2), e = rel(e);
        curve(c1, c2, e);
        return true;
      }
      case 'S': {
        plat::Point c2, e;
        if (!point(c2) || !point(e)) return false;
        c2 = rel(c2), e = rel(e);
        plat::Point c1;
        if (dialect_.reflectRecord || lastWasCurve_)
          c1 = {2 * recordEnd_.x - recordC2_.x, 2 * recordEnd_.y - recordC2_.y};
        else
          c1 = cur_;
        curve(c1, c2, e);
        return true;
      }
      case 'Z':
        path_.close();
        skipPathSpace(d_, pos_);
        lastWasCurve_ = false;
        return true;
      default:
        // command_ is zero only for numbers that come before the first letter; these are skipped
        // without a log line.
        if (command_ != 0) {
          // Each unsupported letter is logged once per path: formatting a
          // line for every character of a long run of them (200 KB of "[")
          // cost far more than reading the path.
          const char shown = dialect_.foldUnsupported ? command_ : original();
          if (!announced_.test(static_cast<unsigned char>(shown))) {
            plat::logf("unsupported command %c", shown);
            announced_.set(static_cast<unsigned char>(shown));
          }
        }
        // Step over the unsupported command's numbers.
        while (pos_ < d_.size() && scanNumber(d_, pos_)) {
        }
        return true;
    }
  }

  char original() const { return relative_ ? static_cast<char>(command_ - 'A' + 'a') : command_; }

  void curve(plat::Point c1, plat::Point c2, plat::Point e) {
    path_.curveTo(c1, c2, e);
    recordC1_ = c1, recordC2_ = c2, recordEnd_ = e;
    cur_ = e;
    lastWasCurve_ = true;
  }

  void resetRecord() {
    recordC1_ = recordC2_ = recordEnd_ = plat::Point();
    lastWasCurve_ = false;
  }

  std::string_view d_;
  SVGPathDataDialect dialect_;
  size_t pos_ = 0;
  SVGPath path_;
  plat::Point cur_;
  plat::Point recordC1_, recordC2_, recordEnd_;
  bool lastWasCurve_ = false;
  char command_ = 0;
  bool relative_ = false;
  std::bitset<256> announced_;  // unsupported letters already logged
};

}  // namespace

SVGPath SVGPathFromPathData(std::string_view d, const SVGPathDataDialect& dialect) {
  return PathDataReader(d, dialect).read();
}

SVGPath SVGPathFromPolygonPoints(std::string_view text) {
  SVGPath path;
  size_t pos = 0;
  skipPathSpace(text, pos);
  double x, y;
  auto pair = [&] {
    auto a = scanNumber(text, pos);
    if (!a) return false;
    auto b = scanNumber(text, pos);
    if (!b) return false;
    x = *a, y = *b;
    return true;
  };
  // Without a first pair the path stays empty. A trailing odd number is dropped.
  if (!pair()) return path;
  path.moveTo({x, y});
  while (pos < text.size() && pair()) path.lineTo({x, y});
  path.close();
  return path;
}

SVGPath SVGPathFromPointList(std::string_view text, bool close) {
  constexpr size_t kMaxToken = 63;
  SVGPath path;
  std::string token;
  double pending = 0;
  bool haveX = false;
  // One step past the end reads '\0' as a separator, which flushes the last token.
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : '\0';
    if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\0') {
      if (token.empty()) continue;
      double v = std::strtod(token.c_str(), nullptr);
      token.clear();
      // Numbers alternate between x and y, and an x with no y at the end is ignored. Example: "1,2
      // 3,4" gives a move to (1,2) and a line to (3,4).
      if (!haveX) {
        pending = v;
        haveX = true;
      } else {
        if (path.isEmpty()) path.moveTo({pending, v});
        else path.lineTo({pending, v});
        haveX = false;
      }
    } else if (((c >= '0' && c <= '9') || c == '.') && token.size() < kMaxToken) {
      token += c;
    }
  }
  if (close) path.close();
  return path;
}

SVGPath SVGCopyPathTranslated(const SVGPath& path, double dx, double dy) { return path.translated(dx, dy); }

}  // namespace pose::svg
