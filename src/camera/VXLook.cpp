/*
 * Holds the sixteen looks in one constant table indexed by filter type, so the row order is the
 * numbering: moving a row renumbers that look wherever its type is stored. at() checks the range
 * and returns a reference into the table, which stays valid for the life of the program.
 */
#include "camera/VXLook.h"

#include "platform/core/Assert.h"

namespace camera {

namespace {

using Kind = VXLook::Kind;

// The rows with a null image are the Normal, Poster, Sepia and BlueInk kinds. The two Ink rows
// share a kind and differ only in their picture.
const VXLook kLooks[VXLook::kCount] = {
    {Kind::Normal, nullptr, "camera_filter_normal.png", "normal"},
    {Kind::Lookup, "filter_lookup_fantasy.jpg", "camera_filter_fantasy.png", "fantasy"},
    {Kind::Lookup, "filter_lookup_tulip.jpg", "camera_filter_tulip.png", "tulip"},
    {Kind::Poster, nullptr, "camera_filter_poster.png", "poster"},
    {Kind::Lookup, "filter_lookup_lolita.jpg", "camera_filter_lolita.png", "lolita"},
    {Kind::Ink, "filter_map_ink.jpg", "camera_filter_noir.png", "noir"},
    {Kind::Ink, "filter_map_film.jpg", "camera_filter_film.png", "film"},
    {Kind::Sepia, nullptr, "camera_filter_retro.png", "retro"},
    {Kind::Fresh, "filter_blend_softlight.jpg", "camera_filter_refresh.png", "refresh"},
    {Kind::Lookup, "filter_lookup_chrome.jpg", "camera_filter_chrome.png", "chrome"},
    {Kind::Lookup, "filter_lookup_process.jpg", "camera_filter_process.png", "process"},
    {Kind::Lookup, "filter_lookup_transfer.jpg", "camera_filter_transfer.png", "transfer"},
    {Kind::Lookup, "filter_lookup_instant.jpg", "camera_filter_instant.png", "instant"},
    {Kind::BlueInk, nullptr, "camera_filter_ink.png", "ink"},
    {Kind::Lookup, "filter_lookup_autumn.jpg", "camera_filter_autumn.png", "autumn"},
    {Kind::Lookup, "filter_lookup_morning.jpg", "camera_filter_morning.png", "morning"},
};

}  // namespace

const VXLook& VXLook::at(int type) {
  // Callers pass stored or reported type numbers, so the range check is the only guard before
  // indexing.
  VX_ASSERT(type >= 0 && type < kCount, "VXLook::at: filter type out of range");
  return kLooks[type];
}

}  // namespace camera
