// How a lump is laid into a patch WAD: the rules that the single-lump path
// and the batch writer share, so that both write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

constexpr int kWadHeaderSize = 12;

// The output PWAD opened for update, or created (created then true) when no
// file of that name exists. Null when it cannot be had, or when it is the
// open WAD, which would lose its magic and, with it, its directory.
std::unique_ptr<platform::DosFile> OpenPwadForUpdate(const std::string& name, bool& created);

// The header and the directory records (16 bytes each, as in the file) of an
// existing output file of the given length: false when it is not a WAD whose
// directory lies inside it.
bool ReadPwadDirectory(platform::DosFile& file, int64_t length, uint8_t* header, int32_t& directory,
                       std::vector<uint8_t>& records);

// Where the next lump's data go: over the directory when nothing follows it
// (it is then in memory and written again behind the data), else behind the
// end of the file, so that data behind the directory stay.
int64_t DataPosition(int64_t directory, size_t count, int64_t length);

// Whether a record named recordName stays when a lump named added comes in:
// a record of the same name (case-sensitive) goes, unless the name is one of
// the level lumps, which a PWAD holds once for every map.
bool KeepsRecord(const char* recordName, const char* added);

// Which records stay when a level comes in whose marker is named marker:
// all but those of the marker's name (case-sensitive) and the run of level
// lumps right behind each of them, the old level as a whole.
std::vector<bool> RecordsKeptBesideLevel(const std::vector<WadDirEntry>& records, const char* marker);

// Whether a PWAD with count records and its directory at directory still
// fits the 32-bit offsets of the format.
bool FitsWadOffsets(int64_t directory, size_t count);

// "PWAD", the count and the directory offset.
void EncodePwadHeader(size_t count, int64_t directory, uint8_t* header);

}  // namespace zeb
