/*
 * Shows an image in a view by handing it to the layer as its contents. Placement comes from the
 * content mode, translated to a contents gravity. An image with cap insets cannot be shown that
 * way. The view then switches to drawing itself, and `draw` paints it through the graphics
 * context's nine-slice drawing. Each setter funnels through `update`, which picks the highlighted
 * image when the view is highlighted and one is set, else the plain image.
 */
#include "platform/ui/ImageView.h"

#include "platform/gfx/GraphicsContext.h"

namespace plat {

ContentsGravity gravityFor(ContentMode mode) {
  switch (mode) {
    case ContentMode::ScaleToFill:
    // Redraw has no gravity of its own and stretches like ScaleToFill.
    case ContentMode::Redraw: return ContentsGravity::Resize;
    case ContentMode::ScaleAspectFit: return ContentsGravity::ResizeAspect;
    case ContentMode::ScaleAspectFill: return ContentsGravity::ResizeAspectFill;
    case ContentMode::Center: return ContentsGravity::Center;
    case ContentMode::Top: return ContentsGravity::Top;
    case ContentMode::Bottom: return ContentsGravity::Bottom;
    case ContentMode::Left: return ContentsGravity::Left;
    case ContentMode::Right: return ContentsGravity::Right;
    case ContentMode::TopLeft: return ContentsGravity::TopLeft;
    case ContentMode::TopRight: return ContentsGravity::TopRight;
    case ContentMode::BottomLeft: return ContentsGravity::BottomLeft;
    case ContentMode::BottomRight: return ContentsGravity::BottomRight;
  }
  return ContentsGravity::Resize;
}

ImageView::ImageView(const Rect& frame) : View(frame) {
  // Image views start non-interactive and see-through, so touches pass to the views behind them.
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect()) {
  if (image) setFrame(Rect({0, 0}, image->size()));
  setImage(std::move(image));
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  update();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
  highlighted_ = std::move(image);
  update();
}

void ImageView::setHighlighted(bool h) {
  isHighlighted_ = h;
  update();
}

void ImageView::update() {
  const auto& shown = isHighlighted_ && highlighted_ ? highlighted_ : image_;
  layer().setContentsGravity(gravityFor(contentMode()));
  // Only insets that differ from all zeros force the drawn path; plain images stay as layer
  // contents.
  if (shown && shown->capInsets() != EdgeInsets{}) {
    // Cap insets need the nine-slice drawing of the graphics context.
    layer().setContents(nullptr);
    setDrawsContent(true);
  } else {
    setDrawsContent(false);
    layer().setContents(shown);
  }
  // Either path marks the view for display, so a switch between the two is shown.
  setNeedsDisplay();
}

// The plain image's size is returned whatever size is offered, and the highlighted image is not
// consulted.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

void ImageView::draw(GraphicsContext& gc, const Rect& rect) {
  const auto& shown = isHighlighted_ && highlighted_ ? highlighted_ : image_;
  if (shown) gc.drawImage(rect, *shown);
}

}  // namespace plat
