// Draws a level's layout into a 320 x 200 bitmap the way the game's
// full-screen automap shows it: north up, walls and steps in the automap's
// colours, things as small marks. A view says which part of the map is on
// screen and how large.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Map units at the screen's centre, and screen pixels per map unit in both
// directions (the game's automap scales both alike).
struct MapView {
  double centreX = 0, centreY = 0;
  double scale = 1;
};

constexpr int kMapMargin = 8;          // pixels left free around a fitted map
constexpr double kMapZoomStep = 1.5;   // one + or - key
constexpr int kMapPanPixels = 40;      // one arrow key

// The whole map on screen with the margin around it: its vertices' bounds
// (the things' when it has no vertices) centred and as large as they fit.
MapView FitMapView(const LevelMap& map);
// The view zoomed by steps of kMapZoomStep (negative steps zoom out), within
// limits that keep the map findable and the coordinates sane.
MapView ZoomMapView(const LevelMap& map, const MapView& view, int steps);
// The view moved by (columns, rows) pixels, east and south positive; its
// centre stays within the map's bounds.
MapView PanMapView(const LevelMap& map, const MapView& view, int columns, int rows);

// Fills bitmap (320 x 200) with the background and draws the lines, then
// the things, player 1's start last.
void DrawLevelMap(const LevelMap& map, const MapView& view, const MapColours& colours, uint8_t* bitmap);

// The lines written at the view's top-left: the map's name, its counts of
// lines, sectors and things, and what is missing or cannot be drawn.
std::vector<std::string> MapCaption(const LevelMap& map);

}  // namespace zeb
