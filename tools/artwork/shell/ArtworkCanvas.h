#pragma once
// Helpers for drawing the shell's bundle artwork: each picture is drawn once
// per scale (1 and 2, "name.png" and "name@2x.png") in points.

#include <functional>
#include <string>

#include "platform/gfx/GraphicsContext.h"

namespace artwork {

// The drawing types every picture of the shell uses, named once for them all.
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;
using plat::Size;

using Draw = std::function<void(plat::GraphicsContext& gc, plat::Size size)>;

// The house colours every picture shares: the navy of buttons and outlines
// and the gold of marks that must stand out.
inline const plat::Color kNavy = plat::Color::rgb(14, 40, 69);
inline const plat::Color kGold = plat::Color::rgb(255, 214, 64);

// Writes "<dir>/<name>.png" (scale 1) and "<dir>/<name>@2x.png" (scale 2);
// false (with a message on stderr) when a file cannot be written.
bool writeImage(const std::string& dir, const std::string& name, plat::Size size, const Draw& draw);

// A five-pointed star path centred at `c` (outer radius `r`, inner `ri`),
// first point straight up.
void addStar(plat::GraphicsContext& gc, plat::Point c, double r, double ri);

// Text in a sans-serif bold face, centred on `c`.
void drawCenteredText(plat::GraphicsContext& gc, const std::string& text, plat::Point c, double size,
                      const plat::Color& fill, const plat::Color& outline, double outlineWidth);

// A title in the house's title font ("DoctorSoosBold"), centred on `c`,
// with an outline of `outlineWidth` points laid under the fill: the fill
// keeps every glyph's own shape (an i keeps its dot), the outline shows only
// around it.
void drawOutlinedTitle(plat::GraphicsContext& gc, const std::string& text, plat::Point c, double size,
                       const plat::Color& fill, const plat::Color& outline, double outlineWidth);

// The round navy button with a white rim that the shell's and the camera's
// buttons are drawn on.
void roundButton(plat::GraphicsContext& gc, plat::Size size);

}  // namespace artwork
