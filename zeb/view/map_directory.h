// Finds the map a directory entry belongs to and reads its lumps from the
// open WAD. A map is a marker entry (any name: MAP01, E1M1, a PWAD's own)
// followed by a run of the ten level lumps, THINGS to BLOCKMAP, and in the
// Hexen format BEHAVIOR.
#pragma once

#include "zeb/view/map_lumps.h"

namespace zeb {

struct MapLocation {
  int marker = -1;  // the marker's entry; -1 when the run opens the directory
  int first = 0;    // the run of level lumps: entries first .. end - 1
  int end = 0;
};

// Whether a lump of this name belongs to a map's run behind its marker: one
// of the ten level lumps or BEHAVIOR (compared with case).
bool IsMapLumpName(const char* name);

// Whether entry is a map's marker or one of its level lumps; where the map is.
bool FindLevelMap(int entry, MapLocation& where);

// Reads the map's lumps from OpenWad. A lump whose entry reaches outside the
// file is damaged and nothing of it is read; a BEHAVIOR lump in the run makes
// the map Hexen's format.
LevelMap ReadLevelMap(const MapLocation& where);

}  // namespace zeb
