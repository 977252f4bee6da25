/*
 * Draws the share panel's tiles. serviceTile turns a colour, a mark and a text size into a Draw
 * function, and drawSharePictures runs one per table entry through writeImage, each into a
 * 60-point square.
 */
#include "SharePictures.h"

#include <vector>

#include "ArtworkCanvas.h"

namespace artwork {

namespace share_pictures {

// A rounded tile in the service's colour with a short white mark.
Draw serviceTile(Color fill, const std::string& mark, double textSize) {
  // The lambda captures its arguments by value, so the returned Draw stays usable after
  // serviceTile returns.
  return [fill, mark, textSize](GraphicsContext& gc, Size s) {
    gc.setFillColor(fill);
    gc.beginPath();
    gc.addRoundedRect(Rect(2, 2, s.width - 4, s.height - 4), 12);
    gc.fillPath();
    gc.setStrokeColor(Color::white(1, 0.8));
    gc.setLineWidth(2);
    gc.beginPath();
    // The white ring sits one point inside the fill with a radius one less, so it follows the
    // fill's outline just within its edge.
    gc.addRoundedRect(Rect(3, 3, s.width - 6, s.height - 6), 11);
    gc.strokePath();
    drawCenteredText(gc, mark, {s.width / 2, s.height / 2}, textSize, Color::white(), fill, 0);
  };
}

}  // namespace share_pictures

bool drawSharePictures(const std::string& dir) {
  using namespace share_pictures;
  const Size tile{60, 60};
  const struct {
    const char* name;
    Color fill;
    const char* mark;
    double size;
  } tiles[] = {
      {"share_gleamrix", Color::rgb(236, 120, 40), "G", 30},   {"share_facebook", Color::rgb(59, 89, 152), "f", 34},
      {"share_twitter", Color::rgb(29, 161, 242), "t", 32},    {"share_dropbox", Color::rgb(0, 97, 254), "db", 24},
      {"share_instagram", Color::rgb(193, 53, 132), "ig", 24}, {"share_flickr", Color::rgb(255, 0, 132), "fl", 24},
      {"share_tumblr", Color::rgb(54, 70, 93), "t.", 28},      {"share_mail", Color::rgb(60, 160, 90), "@", 30},
      {"share_more", Color::rgb(120, 120, 130), "...", 26},
  };
  bool ok = true;
  // writeImage runs before `&& ok`, so every tile is still attempted after one fails; ok ends
  // false if any write failed.
  for (const auto& t : tiles) ok = writeImage(dir, t.name, tile, serviceTile(t.fill, t.mark, t.size)) && ok;
  return ok;
}

}  // namespace artwork
