// Draws a level's layout into a 320 x 200 bitmap the way the game's
// full-screen automap shows it: north up, walls and steps in the automap's
// colours, things as small marks. A view says which part of the map is on
// screen and how large.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeb/view/map_line.h"
#include "zeb/view/map_lumps.h"

namespace zeb {

// Palette indices of the automap's colours.
struct MapColours {
  uint8_t background, wall, floorStep, ceilingStep, plain, thing, playerOne, text;
};
// Doom's automap (am_map.c of the game's published source: REDS for walls,
// BROWNS for floor steps, YELLOWS for ceiling steps, GRAYS for the rest,
// GREENS for things, WHITE for the player, on BLACK).
extern const MapColours kDoomMapColours;
// Heretic's automap (its am_map.h: REDS 12*8, BROWNS 14*8, YELLOWS 10*8,
// GRAYS 5*8, WHITE 4*8 on the parchment colour PARCH 13*8-1).
extern const MapColours kHereticMapColours;

// The map point (centreX, centreY), in map units, drawn in the screen's
// middle column on row centreRow (the screen's middle row unless a fit below
// the caption moved it), and screen pixels per map unit in both directions
// (the game's automap scales both alike).
struct MapView {
  double centreX = 0, centreY = 0;
  double scale = 1;
  double centreRow = (kMapScreenHeight - 1) / 2.0;
};

constexpr int kMapMargin = 8;          // pixels left free around a fitted map
constexpr int kMapCaptionGap = 4;      // pixels between the caption and a fitted map
constexpr int kMapCaptionColumns = 40;  // 8-pixel cells in a row of the caption
constexpr double kMapZoomStep = 1.5;   // one + or - key
constexpr int kMapPanPixels = 40;      // one arrow key

// What the view shows.
enum class MapMode : uint8_t {
  kFullMap,      // every line, those flagged never to be shown included, and the
                 // things: the game's automap with its full-map cheat
  kComputerMap,  // what the automap shows a player who has the computer map:
                 // no lines flagged 0x80, no things
};

// The whole map on screen with the margin around it and below the first
// captionRows rows of 8-pixel cells: its vertices' bounds (the things' when
// it has no vertices) centred in that box and as large as they fit, the
// bounds' middle as the view's centre.
MapView FitMapView(const LevelMap& map, int captionRows = 0);
// The view zoomed by steps of kMapZoomStep (negative steps zoom out), within
// limits that keep the map findable and the coordinates sane.
MapView ZoomMapView(const LevelMap& map, const MapView& view, int steps, int captionRows = 0);
// The view moved by (columns, rows) pixels, east and south positive; its
// centre stays within the map's bounds.
MapView PanMapView(const LevelMap& map, const MapView& view, int columns, int rows);

// Fills bitmap (320 x 200) with the background and draws the lines, then
// the things, player 1's start last, as the mode shows them.
void DrawLevelMap(const LevelMap& map, const MapView& view, const MapColours& colours, uint8_t* bitmap,
                  MapMode mode = MapMode::kFullMap);

// The rows written at the view's top-left, each at most kMapCaptionColumns
// long and broken between words: the map's name with the mode and the key
// that changes it, its counts of lines, sectors and things, and what is
// missing, damaged or cannot be drawn.
std::vector<std::string> MapCaption(const LevelMap& map, MapMode mode = MapMode::kFullMap);

}  // namespace zeb
