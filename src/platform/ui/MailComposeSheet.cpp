/*
 * Fills a sheet view with a read-only preview of a mail being composed. Rows of caption and value
 * are stacked downward with separators, then the body, then one row per attachment with its
 * thumbnail, name and size. Layout runs on a single y coordinate that each helper returns or the
 * caller advances. HTML bodies are first reduced to plain text by a small reader of tag names, a
 * few common entities and link addresses.
 */
#include "platform/ui/MailComposeSheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace plat {

namespace {

constexpr double kMargin = 12;
constexpr double kRowHeight = 36;
constexpr double kThumbnail = 72;

Color separatorColor() { return Color::white(0.8); }
Color captionColor() { return Color::white(0.45); }

std::shared_ptr<Label> addLabel(View& sheet, const Rect& frame, const std::string& text, double size, Color color) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(Font::systemFont(size));
  label->setTextColor(color);
  label->setText(text);
  label->setLineBreakMode(LineBreakMode::TruncateTail);
  sheet.addSubview(label);
  return label;
}

void addSeparator(View& sheet, double y) {
  // The line starts at the left margin and runs to the sheet's right edge.
  auto line = std::make_shared<View>(Rect(kMargin, y, sheet.bounds().width() - kMargin, 0.5));
  line->setBackgroundColor(separatorColor());
  sheet.addSubview(line);
}

// One "Caption: value" row with its separator below; the next row's top.
double addRow(View& sheet, double y, const std::string& caption, const std::string& value) {
  const double width = sheet.bounds().width() - 2 * kMargin;
  addLabel(sheet, Rect(kMargin, y, 70, kRowHeight), caption, 15, captionColor());
  addLabel(sheet, Rect(kMargin + 70, y, width - 70, kRowHeight), value, 15, Color::black());
  addSeparator(sheet, y + kRowHeight);
  // One extra point clears the separator: a row at y = 1 gives the next row's top as 38.
  return y + kRowHeight + 1;
}

std::string commaSeparated(const std::vector<std::string>& list) {
  std::string out;
  // No comma goes before the first item, so {"a", "b"} gives "a, b".
  for (const auto& item : list) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Reads the name after '<' up to white space, or up to a '/' once the name has begun, so "</P>"
// gives "/p" and "<br/>" gives "br".
std::string lowerTag(const std::string& html, size_t open, size_t close) {
  std::string tag;
  for (size_t i = open + 1; i < close; ++i) {
    const char c = html[i];
    if (std::isspace(static_cast<unsigned char>(c)) || (c == '/' && !tag.empty())) break;
    tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return tag;
}

// `text` with its runs of spaces made one and none at either end.
std::string collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    // For example "  a  b " becomes "a b": leading and doubled spaces are skipped and the trailing
    // one is popped.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A no-break space becomes an ordinary space, so collapsing merges it with its neighbours.
constexpr std::pair<const char*, const char*> kEntities[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};

// The length of the common entity at `at` in `html`, 0 when none is.
size_t entityLength(const std::string& html, size_t at) {
  for (const auto& [name, text] : kEntities)
    if (html.compare(at, std::char_traits<char>::length(name), name) == 0) return std::char_traits<char>::length(name);
  return 0;
}

std::string entityText(const std::string& entity) {
  for (const auto& [name, text] : kEntities)
    if (entity == name) return text;
  return entity;
}

// The value of the attribute `name` in a tag's text ("a href=x"), quoted or
// not, with its entities decoded; empty when the tag has none.
std::string attribute(const std::string& tag, const std::string& name) {
  std::string lower = tag;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    // A match counts only after white space, so the tag name itself and names such as "data-href"
    // are passed over.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
    size_t i = at + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    // A match not followed by '=' (a longer name such as "hreflang") is skipped and the search
    // goes on.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    size_t end;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      end = tag.find(tag[i], i + 1);
      ++i;
      // An unclosed quote runs the value to the end of the tag text.
      if (end == std::string::npos) end = tag.size();
    } else {
      end = i;
      while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
    }
    std::string value;
    for (size_t k = i; k < end;) {
      // Entities inside the value are decoded, so "a&amp;b" gives "a&b".
      if (const size_t length = tag[k] == '&' ? entityLength(tag, k) : 0) {
        value += entityText(tag.substr(k, length));
        k += length;
      } else {
        value += tag[k++];
      }
    }
    return value;
  }
  return "";
}

}  // namespace

std::string MailComposeSheet::sizeText(size_t bytes) {
  char text[32];
  // Units are decimal: 1500 bytes rounds to "2 KB" and 2500000 gives "2.5 MB".
  if (bytes < 1000) std::snprintf(text, sizeof text, "%zu bytes", bytes);
  else if (bytes < 1000 * 1000) std::snprintf(text, sizeof text, "%zu KB", (bytes + 500) / 1000);
  else std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

std::string MailComposeSheet::plainText(const std::string& html) {
  // First the text with the markup read: a space for every run of white
  // space, a line break where the markup breaks a line, each link's address
  // after its text.
  std::string text;
  std::optional<std::string> link;
  size_t linkStart = 0;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t close = html.find('>', i);
      // An unclosed '<' ends the reading, and the rest of the markup is dropped.
      if (close == std::string::npos) break;
      const std::string tag = lowerTag(html, i, close);
      if (tag == "br" || tag == "/p" || tag == "/div") text += '\n';
      if (tag == "a") {
        // The tag's text between '<' and '>' is searched for the address, and the link's text
        // starts at the current end of the output.
        link = attribute(html.substr(i + 1, close - i - 1), "href");
        linkStart = text.size();
      }
      if (tag == "/a" && link) {
        // The address is shown only where it adds something: text "site" for address "x" gives
        // "site (x)", text equal to the address gives nothing more, and empty text gives the
        // address itself.
        const std::string shown = collapsed(text.substr(linkStart));
        if (shown.empty()) text += " " + *link + " ";
        else if (shown != *link) text += " (" + *link + ")";
        link.reset();
      }
      i = close + 1;
      continue;
    }
    if (html[i] == '&') {
      // An '&' that starts no known entity is kept as it is.
      if (const size_t length = entityLength(html, i)) {
        text += entityText(html.substr(i, length));
        i += length;
        continue;
      }
    }
    // Line breaks in the source are just white space, so only the tags above break lines.
    text += std::isspace(static_cast<unsigned char>(html[i])) ? ' ' : html[i];
    ++i;
  }
  // Then the lines, each without its outer spaces, with at most one empty
  // line in a row (pictures left out leave nothing behind) and none at
  // either end.
  std::string out;
  size_t emptyLines = 0;
  // Going up to and including the end reads the last piece after the final line break as a line
  // too.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = collapsed(text.substr(start, end - start));
    if (line.empty()) {
      ++emptyLines;
    } else {
      // Empty lines before the first text are dropped, and any run of them becomes one: "a\n\n\nb"
      // gives "a\n\nb".
      if (!out.empty()) out += emptyLines > 0 ? "\n\n" : "\n";
      out += line;
      emptyLines = 0;
    }
    start = end + 1;
  }
  return out;
}

void MailComposeSheet::addRows(View& sheet, double top, const Fields& fields) {
  const double width = sheet.bounds().width() - 2 * kMargin;
  addSeparator(sheet, top);
  // The first row sits just below the top separator; with top 0 the rows start at 1, 38 and 75.
  double y = addRow(sheet, top + 1, "To:", commaSeparated(fields.to));
  if (!fields.ccAndBcc.empty()) y = addRow(sheet, y, "Cc/Bcc:", commaSeparated(fields.ccAndBcc));
  y = addRow(sheet, y, "Subject:", fields.subject);
  // The body takes what the attachments leave, at most about ten lines.
  const double attachmentsHeight = fields.attachments.size() * (kThumbnail + 8);
  // The space left after 16 points of padding is capped at 180 and floored at 0: a sheet 600 high
  // with rows ending at 112 and two attachments (160) leaves 312, so 180.
  const double bodyHeight = std::max(0.0, std::min(180.0, sheet.bounds().height() - y - attachmentsHeight - 16));
  const std::string body = fields.bodyIsHTML ? plainText(fields.body) : fields.body;
  if (bodyHeight > 0 && !body.empty()) {
    auto text = addLabel(sheet, Rect(kMargin, y + 8, width, bodyHeight), body, 15, Color::black());
    text->setNumberOfLines(0);
    text->setLineBreakMode(LineBreakMode::WordWrap);
    text->setTextAlignment(TextAlignment::Left);
    // Short text sits at the top, as typed text does.
    const Size fits = text->sizeThatFits(Size{width, bodyHeight});
    // The frame shrinks to the fitted height but never grows past the space given.
    text->setFrame(Rect(kMargin, y + 8, width, std::min(bodyHeight, fits.height)));
    y += text->frame().height() + 16;
  } else {
    y += 16;
  }
  for (const auto& a : fields.attachments) {
    auto thumbnail = std::make_shared<ImageView>(Rect(kMargin, y, kThumbnail, kThumbnail));
    thumbnail->setContentMode(ContentMode::ScaleAspectFit);
    thumbnail->setBackgroundColor(Color::white(0.94));
    // Only image types are decoded; a failed decode leaves just the grey background.
    if (a.mimeType.rfind("image/", 0) == 0)
      if (auto picture = Image::decode(a.data->str())) thumbnail->setImage(*picture);
    sheet.addSubview(thumbnail);
    const double textLeft = kMargin + kThumbnail + 10;
    // The labels reach the right margin: the sheet width less that margin less their left edge.
    addLabel(sheet, Rect(textLeft, y + 14, width - textLeft + kMargin, 22), a.fileName, 15, Color::black());
    addLabel(sheet, Rect(textLeft, y + 38, width - textLeft + kMargin, 20), sizeText(a.data->bytes.size()), 13,
             captionColor());
    // Each attachment advances by the same height that was reserved for it above.
    y += kThumbnail + 8;
  }
}

}  // namespace plat
