// The fixed places and sizes of Exe1Form's controls, in twips from the top-left corner of the
// client area, and their conversion to pixels (15 twips per pixel, 96 dots per inch).
#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <string_view>

namespace main_window {

struct ControlPlace {
  std::string_view name;  // the control's objectName
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 14460;
inline constexpr int kClientHeightTwips = 10875;

// Every control of the window. No handler moves or resizes a control. The empty embedded-object
// container of the original layout (3840, 480, 30 x 615) has no counterpart: it did nothing and
// would only have taken a focus position.
inline constexpr std::array<ControlPlace, 13> kControlPlaces = {{
    {"SelectDrive", 480, 240, 2295, 255},
    {"Drive1", 480, 840, 1455, 315},
    {"Label2", 3240, 240, 3735, 255},
    {"Dir1", 3120, 720, 4935, 1665},
    {"Label3", 480, 2520, 2775, 255},
    {"File1", 360, 2880, 7695, 675},
    {"Label1", 360, 3720, 4215, 255},
    {"Text1", 360, 4200, 7695, 615},
    {"ExitButton", 12360, 4080, 1575, 735},
    {"Label4", 360, 5280, 4575, 255},
    {"UCList", 360, 5760, 6135, 4620},
    {"Label5", 7080, 5280, 3855, 255},
    {"Text2", 7080, 5760, 6975, 4695},
}};

// Controls added in the free space, out of the way of those above: the file-type choice right of
// the directory list, level with the drive list and its caption, and the status line in the strip
// below the use-case list and the report area.
inline constexpr std::array<ControlPlace, 3> kAddedPlaces = {{
    {"FileTypeLabel", 8400, 240, 3735, 255},
    {"FileType", 8400, 840, 5640, 315},
    {"ModelStatus", 360, 10500, 13695, 285},
}};

constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

constexpr bool InWholePixels(const ControlPlace& place) {
  for (int twips : {place.left, place.top, place.width, place.height})
    if (twips % kTwipsPerPixel != 0) return false;
  return true;
}

constexpr bool AllWholePixels() {
  for (const ControlPlace& place : kControlPlaces)
    if (!InWholePixels(place)) return false;
  for (const ControlPlace& place : kAddedPlaces)
    if (!InWholePixels(place)) return false;
  return kClientWidthTwips % kTwipsPerPixel == 0 && kClientHeightTwips % kTwipsPerPixel == 0;
}
static_assert(AllWholePixels(), "every place must convert to whole pixels");

inline QRect PixelRect(const ControlPlace& place) {
  return QRect(TwipsToPixels(place.left), TwipsToPixels(place.top), TwipsToPixels(place.width),
               TwipsToPixels(place.height));
}

inline QSize ClientSize() {
  return QSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
}

}  // namespace main_window
