#pragma once
// A font by family name and size in points, laid out with Pango. The fonts
// shipped in resources/fonts are the only ones used, so text measures the
// same on every machine; the names the screens ask for ("DoctorSoosBold",
// "MarkerFelt-Thin", "Helvetica", ...) are aliases onto them.

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace plat {

class Font {
 public:
  explicit Font(std::string name = "Helvetica", double pointSize = 17);
  static Font systemFont(double size) { return Font("Helvetica", size); }
  static Font boldSystemFont(double size) { return Font("Helvetica-Bold", size); }

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  Font withSize(double size) const { return Font(name_, size); }
  bool operator==(const Font&) const = default;

  // Metrics in points from the resolved face.
  double ascender() const;
  double descender() const;  // negative, below the baseline
  double lineHeight() const;

  // A new description the caller frees with pango_font_description_free.
  PangoFontDescription* makeDescription() const;

 private:
  std::string name_;
  double size_;
};

}  // namespace plat
