/*
 * Fits, zooms and pans a view of a parsed level map, draws it into a kMapScreenWidth x
 * kMapScreenHeight bitmap and writes the caption about it. FitMapView takes scale and centre from
 * the box around the vertices, or the things when there are no vertices. ZoomMapView and
 * PanMapView keep that fit as a bound on scale and keep the centre inside the box. DrawLevelMap
 * clears the bitmap, draws lines coloured by kind, and adds things only on the full map.
 */
#include "zeb/view/map_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zeb/view/map_line.h"

namespace zeb {

const MapColours kDoomMapColours = {
    .background = 0, .wall = 176, .floorStep = 64, .ceilingStep = 231, .plain = 96,
    .thing = 112, .playerOne = 209, .text = 4};
// Heretic's GREENS (33*8) does not fit a palette index; things take the
// automap's green of the green key (220) instead.
const MapColours kHereticMapColours = {
    .background = 103, .wall = 96, .floorStep = 112, .ceilingStep = 80, .plain = 40,
    .thing = 220, .playerOne = 32, .text = 35};

namespace {

constexpr double kCentreColumn = (kMapScreenWidth - 1) / 2.0;
constexpr int kZoomOutSteps = 3;     // below the fitted size
constexpr double kLargestScale = 16;  // pixels per map unit, unless the fit is larger
// Screen coordinates stay well inside 32 bits whatever the view.
constexpr double kFarAway = 1 << 30;

struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Things count only when there are no vertices; an empty map gives the zero box at the origin.
Bounds MapBounds(const LevelMap& map) {
  Bounds b;
  bool any = false;
  auto take = [&](double x, double y) {
    if (!any) {
      b = {x, y, x, y};
      any = true;
    }
    b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
    b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
  };
  for (const MapVertex& v : map.vertices) take(v.x, v.y);
  if (!any)
    for (const MapThing& t : map.things) take(t.x, t.y);
  return b;
}

// Rounds half up to a pixel and clamps to plus or minus 2^30, so no scale or distance overflows
// the cast.
int32_t ScreenCoordinate(double v) { return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -kFarAway, kFarAway)); }

uint8_t LineColour(MapLineKind kind, const MapColours& colours) {
  switch (kind) {
    case MapLineKind::kWall: return colours.wall;
    case MapLineKind::kFloorStep: return colours.floorStep;
    case MapLineKind::kCeilingStep: return colours.ceilingStep;
    case MapLineKind::kPlain: return colours.plain;
  }
  // Only reached for a kind outside the four cases, which then draws as a wall.
  return colours.wall;
}

// A plus sign of the given arm length around (x, y).
void DrawMark(uint8_t* bitmap, int32_t x, int32_t y, int arm, uint8_t colour) {
  // Arm 1 gives a plus three pixels across, arm 2 one five pixels across.
  for (int d = -arm; d <= arm; ++d) {
    PutClippedPixel(bitmap, x + d, y, colour);
    PutClippedPixel(bitmap, x, y + d, colour);
  }
}

std::string Counted(size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string Listed(const char* heading, const std::vector<std::string>& names) {
  std::string list = heading;
  for (const std::string& name : names) list += " " + name;
  return list;
}

// Also true for an empty list; the caption asks only when there are lines.
bool AllAtOnePoint(const std::vector<MapVertex>& vertices) {
  for (const MapVertex& v : vertices)
    if (v.x != vertices.front().x || v.y != vertices.front().y) return false;
  return true;
}

// Appends text as rows of the caption, broken at the last space that lets a
// row fit (inside a word only when the word alone is too long).
void BreakIntoRows(std::string text, std::vector<std::string>& rows) {
  constexpr size_t kColumns = kMapCaptionColumns;
  while (text.size() > kColumns) {
    // With 10 columns, "abcd efghijk lm" cuts at the space at 4, giving the row "abcd" and leaving
    // "efghijk lm". A space exactly at the column limit still allows a full row.
    size_t cut = text.rfind(' ', kColumns);
    size_t next = cut;
    if (cut == std::string::npos || cut == 0) {
      cut = next = kColumns;
    } else {
      while (cut > 0 && text[cut - 1] == ' ') --cut;
    }
    while (next < text.size() && text[next] == ' ') ++next;
    rows.push_back(text.substr(0, cut));
    text.erase(0, next);
  }
  rows.push_back(text);
}

}  // namespace

// The smaller ratio wins, so the box fits both ways, and a side of zero length counts as one unit.
// The centre row lies midway between the bottom and a top pushed below the caption's 8-pixel rows.
MapView FitMapView(const LevelMap& map, int captionRows) {
  const Bounds b = MapBounds(map);
  // The box's top and bottom rows; its columns are the margin's.
  const int top = std::max(kMapMargin, captionRows * 8 + kMapCaptionGap);
  const int bottom = kMapScreenHeight - 1 - kMapMargin;
  const double width = std::max(b.maxX - b.minX, 1.0), height = std::max(b.maxY - b.minY, 1.0);
  const double scale = std::min((kMapScreenWidth - 1 - 2 * kMapMargin) / width, (bottom - top) / height);
  return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, scale, (top + bottom) / 2.0};
}

MapView ZoomMapView(const LevelMap& map, const MapView& view, int steps, int captionRows) {
  const double fitted = FitMapView(map, captionRows).scale;
  MapView zoomed = view;
  // Clamps between the fit divided by kMapZoomStep three times and 16 pixels a unit, or the fit
  // itself when that is larger.
  zoomed.scale = std::clamp(view.scale * std::pow(kMapZoomStep, steps), fitted / std::pow(kMapZoomStep, kZoomOutSteps),
                            std::max(fitted, kLargestScale));
  return zoomed;
}

MapView PanMapView(const LevelMap& map, const MapView& view, int columns, int rows) {
  const Bounds b = MapBounds(map);
  MapView moved = view;
  // Screen steps become map units by dividing by the scale; screen rows go down while map y goes
  // up, hence the minus.
  moved.centreX = std::clamp(view.centreX + columns / view.scale, b.minX, b.maxX);
  moved.centreY = std::clamp(view.centreY - rows / view.scale, b.minY, b.maxY);
  return moved;
}

void DrawLevelMap(const LevelMap& map, const MapView& view, const MapColours& colours, uint8_t* bitmap,
                  MapMode mode) {
  std::memset(bitmap, colours.background, kMapScreenWidth * kMapScreenHeight);
  auto column = [&](double x) { return ScreenCoordinate(kCentreColumn + (x - view.centreX) * view.scale); };
  auto row = [&](double y) { return ScreenCoordinate(view.centreRow - (y - view.centreY) * view.scale); };

  // Each vertex is placed once; the lines share them.
  std::vector<int32_t> columns(map.vertices.size()), rows(map.vertices.size());
  for (size_t i = 0; i < map.vertices.size(); ++i) {
    columns[i] = column(map.vertices[i].x);
    rows[i] = row(map.vertices[i].y);
  }
  const bool fullMap = mode == MapMode::kFullMap;
  // The computer map leaves out lines flagged never to show on the automap; the full map draws
  // them all.
  for (const MapLine& line : map.lines)
    if (fullMap || !line.neverOnAutomap)
      DrawClippedLine(bitmap, columns[line.from], rows[line.from], columns[line.to], rows[line.to],
                      LineColour(line.kind, colours));

  // Player one's starts are drawn after the other things, so no other mark covers them.
  if (!fullMap) return;
  for (const MapThing& thing : map.things)
    if (!thing.playerOneStart) DrawMark(bitmap, column(thing.x), row(thing.y), 1, colours.thing);
  for (const MapThing& thing : map.things)
    if (thing.playerOneStart) DrawMark(bitmap, column(thing.x), row(thing.y), 2, colours.playerOne);
}

std::vector<std::string> MapCaption(const LevelMap& map, MapMode mode) {
  std::vector<std::string> said;
  // An empty marker name shows as "Level".
  said.push_back((map.name.empty() ? "Level" : map.name) +
                 (mode == MapMode::kFullMap ? "  Full map (TAB: computer map)" : "  Computer map (TAB: full map)"));
  said.push_back(Counted(map.linedefCount, "line") + ", " + Counted(map.sectorCount, "sector") + ", " +
                 Counted(map.thingCount, "thing"));
  if (!map.missingLumps.empty()) said.push_back(Listed("Missing:", map.missingLumps));
  if (!map.emptyLumps.empty()) said.push_back(Listed("Empty:", map.emptyLumps));
  if (!map.damagedLumps.empty()) said.push_back(Listed("Damaged (outside the file):", map.damagedLumps));
  for (const CutRecord& cut : map.cutRecords)
    said.push_back(cut.lump + ": " + Counted(cut.bytes, "byte") + " past its last record");
  if (map.skippedLines > 0) said.push_back(Counted(map.skippedLines, "line") + " with unknown vertices");
  if (!map.lines.empty() && AllAtOnePoint(map.vertices)) said.push_back("All vertices at one point");
  if (map.lines.empty() && map.things.empty()) said.push_back("Nothing to draw");

  std::vector<std::string> rows;
  // Each statement is broken on its own, so every statement starts a new row.
  for (const std::string& text : said) BreakIntoRows(text, rows);
  return rows;
}

}  // namespace zeb
