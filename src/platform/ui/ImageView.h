#pragma once
// A view showing an image, placed by the content mode; images with cap
// insets are stretched or tiled to the bounds.

#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace plat {

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = Rect());
  // Frame (0, 0, image size in points), as the phone's initWithImage:.
  explicit ImageView(std::shared_ptr<Image> image);

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlighted_; }
  void setHighlightedImage(std::shared_ptr<Image> image);
  bool isHighlighted() const { return isHighlighted_; }
  void setHighlighted(bool h);

  Size sizeThatFits(Size size) const override;
  void draw(GraphicsContext& gc, const Rect& rect) override;

 private:
  void update();
  std::shared_ptr<Image> image_, highlighted_;
  bool isHighlighted_ = false;
};

}  // namespace plat
