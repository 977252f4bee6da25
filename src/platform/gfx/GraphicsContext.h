#pragma once
// 2-D drawing on Cairo, shaped like the phone's drawing context: a graphics
// state stack, a current path, fills and strokes, clipping (also to an image
// mask), gradients, images, blend modes, global alpha and shadows. The origin
// is the top left; units are points, scaled to pixels by the target's scale.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

typedef struct _cairo cairo_t;

namespace plat {

enum class BlendMode : int {
  Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight,
  Difference, Exclusion, Hue, Saturation, Color, Luminosity,
  Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver, DestinationIn, DestinationOut,
  DestinationAtop, XOR, PlusDarker, PlusLighter
};

enum class LineCap : int { Butt, Round, Square };
// How images are resampled when drawn scaled.
enum class InterpolationQuality : int { Default, None, Low, Medium, High };
enum class LineJoin : int { Miter, Round, Bevel };
enum class FillRule : int { NonZero, EvenOdd };

struct GradientStop {
  double location;  // 0..1
  Color color;
};

enum GradientDrawingOptions : unsigned {
  kGradientDrawsBeforeStartLocation = 1,
  kGradientDrawsAfterEndLocation = 2,
};

class GraphicsContext {
 public:
  // Draws into `target` (kept alive by the context), at the target's scale.
  explicit GraphicsContext(std::shared_ptr<Image> target);
  // A new transparent image context of `size` points at `scale`.
  GraphicsContext(Size size, double scale, bool opaque = false);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  cairo_t* cairo() const { return cr_; }
  const std::shared_ptr<Image>& target() const { return target_; }
  // A snapshot of what has been drawn so far.
  std::shared_ptr<Image> makeImage() const;

  void save();
  void restore();

  void translate(double x, double y);
  void scale(double sx, double sy);
  void rotate(double radians);
  void concat(const AffineTransform& t);
  AffineTransform transform() const;

  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  void setLineWidth(double w);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  void setLineDash(double phase, const std::vector<double>& lengths);
  void setAlpha(double alpha);
  void setBlendMode(BlendMode mode);
  void setInterpolationQuality(InterpolationQuality quality);
  // Blurred shadow under everything drawn until cleared (blur 0 or colour alpha 0 clears it).
  void setShadow(Size offset, double blur, const Color& color);

  void beginPath();
  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point c1, Point c2, Point end);
  void quadCurveTo(Point c, Point end);
  // Angles in radians, clockwise on screen when `clockwise` is true.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void closePath();
  bool isPathEmpty() const;

  void fillPath(FillRule rule = FillRule::NonZero);
  void strokePath();
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void clearRect(const Rect& r);
  void clip(FillRule rule = FillRule::NonZero);
  void clipToRect(const Rect& r);
  // Later drawing shows only where `mask` (scaled into `rect`) has alpha
  // (or, for an opaque mask, luminance).
  void clipToMask(const Rect& rect, const Image& mask);

  // Images with cap insets keep their caps unscaled and stretch or tile the middle.
  void drawImage(const Rect& rect, const Image& image);
  // Runs raw Cairo drawing under the context's shadow, masks, alpha and blend mode.
  void drawCustom(const std::function<void(cairo_t*)>& paint);
  // Sets `c` (a plain or pattern colour) as Cairo's source.
  static void setSource(cairo_t* cr, const Color& c);
  void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end, unsigned options = 0);
  void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                          Point endCenter, double endRadius, unsigned options = 0);

 private:
  struct State;
  void drawWithShadow(const std::function<void()>& paint);
  std::shared_ptr<Image> target_;
  cairo_t* cr_;
  std::vector<State> states_;
};

}  // namespace plat
