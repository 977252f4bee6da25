#pragma once
// The glyphs of the camera screen's top-bar buttons, drawn on the house's
// round navy button: a lightning bolt per flash mode (auto, on, off), a
// torch for the lit torch, and a camera between two turning arrows for the
// camera switch. Each glyph keeps inside the button's navy disc, clear of
// its white rim.

#include "ArtworkCanvas.h"

namespace artwork {

enum class FlashGlyph { Auto, On, Off, Torch };

Draw flashButton(FlashGlyph glyph);
Draw cameraSwitchButton();

}  // namespace artwork
