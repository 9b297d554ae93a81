#include "zeb/texture/pnames_writer.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/patch_renumbering.h"
#include "zeb/texture/pnames_list.h"
#include "zeb/texture/texture_resource.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/resource_output.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

using platform::DosFile;

constexpr int kHeaderSize = 12;
const char* const kTextureLumps[] = {"TEXTURE1", "TEXTURE2"};

void Redraw() {
  DrawDirectoryScreen();
  DrawPNamesList();
}

int16_t Failed() {
  Redraw();
  ShowMessage(message::kErrorWriting);
  return -1;
}

bool Refused(const std::vector<std::string>& lines) {
  Redraw();
  ShowMessageLines(lines);
  DrawPNamesList();
  return false;
}

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<uint8_t> PNamesBytes() {
  std::vector<uint8_t> bytes(4 + 8 * static_cast<size_t>(PNameCount), 0);
  platform::StoreLe32(bytes.data(), PNameCount);
  for (uint16_t p = 0; p < PNameCount; ++p)
    std::memcpy(bytes.data() + 4 + 8 * p, PNamesTable[p].name, strnlen(PNamesTable[p].name, 8));
  return bytes;
}

std::vector<std::string> EditedNames() {
  std::vector<std::string> names;
  names.reserve(PNameCount);
  for (uint16_t p = 0; p < PNameCount; ++p) names.emplace_back(PNamesTable[p].name, strnlen(PNamesTable[p].name, 8));
  return names;
}

std::vector<uint8_t> LumpBytes(DosFile& file, const WadDirEntry& entry) {
  std::vector<uint8_t> bytes;
  ReadSpan(file, SpanInFile(file, entry.offset, entry.size), bytes);
  return bytes;
}

// The last of count records of exactly that name, as the game finds it; or -1.
int LastNamed(const WadDirEntry* records, size_t count, const char* name) {
  for (size_t i = count; i-- > 0;)
    if (std::strncmp(records[i].name, name, 8) == 0) return static_cast<int>(i);
  return -1;
}

int LastNamed(const std::vector<WadDirEntry>& records, const char* name) {
  return LastNamed(records.data(), records.size(), name);
}

WadDirEntry NamedEntry(const char* name) {
  WadDirEntry entry;
  std::memcpy(entry.name, name, strnlen(name, 8));
  return entry;
}

// The names of the open WAD's PNAMES, as the file holds them: the list the
// editor started from.
std::vector<std::string> OpenWadNames() {
  const int hit = FindEntryByPrefix("PNAMES", 6);
  if (hit < 0 || !OpenWad) return {};
  return PatchNamesIn(LumpBytes(*OpenWad, ResourceDirectory[static_cast<size_t>(hit)]));
}

// A texture resource that the new list will be combined with, renumbered.
struct TextureLump {
  const char* name;
  int outputRecord;  // its record in the old output, or -1 (it comes from the open WAD)
  Renumbering renumbered;
};

// The existing output PWAD and what the save has to write.
struct SavePlan {
  std::unique_ptr<DosFile> existing;
  std::vector<WadDirEntry> records;
  std::vector<TextureLump> textures;  // only those whose numbers moved
};

// Every texture the game would combine with the new names keeps its
// patches: those of the output file, or the open WAD's where the output has
// none. False after showing why the save cannot keep them.
bool PlanTextures(OutputKind kind, SavePlan& plan) {
  const std::vector<std::string> newNames = EditedNames();
  const std::vector<std::string> openNames = OpenWadNames();
  std::vector<std::string> outputNames = openNames;
  if (const int own = LastNamed(plan.records, "PNAMES"); own >= 0)
    outputNames = PatchNamesIn(LumpBytes(*plan.existing, plan.records[static_cast<size_t>(own)]));
  for (const char* lump : kTextureLumps) {
    TextureLump texture{lump, LastNamed(plan.records, lump), {}};
    if (texture.outputRecord >= 0) {
      texture.renumbered = RenumberPatches(
          LumpBytes(*plan.existing, plan.records[static_cast<size_t>(texture.outputRecord)]), outputNames, newNames);
    } else if (const int open = LastNamed(ResourceDirectory.data(), static_cast<size_t>(EntryCount), lump);
               open >= 0 && OpenWad) {
      texture.renumbered =
          RenumberPatches(LumpBytes(*OpenWad, ResourceDirectory[static_cast<size_t>(open)]), openNames, newNames);
    } else {
      continue;
    }
    const Renumbering& r = texture.renumbered;
    if (r.lost)
      return Refused({"Can't delete pname " + r.patch + ":", "texture " + r.texture + " in " + lump + " uses it!"});
    if (!r.changed) continue;
    if (kind == OutputKind::kRaw)
      return Refused({"Can't save as RAW: texture " + r.firstMoved, std::string("in ") + lump + " needs new pname numbers.",
                      "Save into a WAD!"});
    plan.textures.push_back(std::move(texture));
  }
  return true;
}

// Appends bytes to the file being built and notes where they went.
bool AddLump(DosFile& temp, WadDirEntry& entry, const std::vector<uint8_t>& bytes) {
  entry.offset = static_cast<int32_t>(temp.Tell());
  entry.size = static_cast<int32_t>(bytes.size());
  return temp.Write(bytes.data(), bytes.size()) == bytes.size();
}

// The whole new PWAD: the old output's resources in their order without
// its PNAMES (renumbered texture resources in their places), then renumbered
// texture resources of the open WAD, then the new PNAMES.
bool WritePwad(DosFile& temp, SavePlan& plan, const std::vector<uint8_t>& pnames) {
  std::vector<WadDirEntry> directory;
  uint8_t header[kHeaderSize] = {'P', 'W', 'A', 'D'};
  bool ok = temp.Write(header, sizeof header) == sizeof header;
  for (size_t i = 0; i < plan.records.size() && ok; ++i) {
    WadDirEntry entry = plan.records[i];
    if (std::strncmp(entry.name, "PNAMES", 8) == 0) continue;
    const TextureLump* replaced = nullptr;
    for (const TextureLump& t : plan.textures)
      if (t.outputRecord == static_cast<int>(i)) replaced = &t;
    if (replaced) {
      ok = AddLump(temp, entry, replaced->renumbered.resource);
    } else {
      // What of a resource lies outside the old file is not there to copy.
      const ResourceSpan span = SpanInFile(*plan.existing, entry.offset, entry.size);
      entry.offset = static_cast<int32_t>(temp.Tell());
      entry.size = static_cast<int32_t>(span.end - span.start);
      ok = CopyLump(LumpSource::FromFile(*plan.existing, span.start, entry.size), temp, entry.offset) ==
           StoreResult::kDone;
    }
    directory.push_back(entry);
    ok = ok && temp.Tell() <= INT32_MAX;
  }
  for (const TextureLump& t : plan.textures) {
    if (t.outputRecord >= 0 || !ok) continue;
    WadDirEntry entry = NamedEntry(t.name);
    ok = AddLump(temp, entry, t.renumbered.resource);
    directory.push_back(entry);
  }
  WadDirEntry names = NamedEntry("PNAMES");
  ok = ok && AddLump(temp, names, pnames);
  directory.push_back(names);
  const int64_t at = temp.Tell();
  if (!ok || at + static_cast<int64_t>(directory.size()) * kDirectoryRecordSize > INT32_MAX) return false;
  platform::StoreLe32(header + 4, static_cast<uint32_t>(directory.size()));
  platform::StoreLe32(header + 8, static_cast<uint32_t>(at));
  return WriteWadDirectory(temp, at, directory.data(), directory.size()) && temp.Seek(0) &&
         temp.Write(header, sizeof header) == sizeof header;
}

}  // namespace

int16_t SavePNamesData(const std::string& typed) {
  // DOS names, as the other writers write them.
  const std::string output = UpperCased(typed);
  const OutputKind kind = OutputKindOf(output, false, true);
  if (kind == OutputKind::kNone) return Failed();
  ShowNoticeBox("          Saving PNames Data...         ");
  if (IsOpenWad(output)) return Failed();
  SavePlan plan;
  if (kind == OutputKind::kWad) {
    plan.existing = DosFile::Open(output, "rb");
    // Anything but a WAD stays as it is.
    if (plan.existing && !ReadWadRecords(*plan.existing, plan.records)) return Failed();
    if (!plan.existing && platform::DosFileExists(output)) return Failed();
  }
  if (!PlanTextures(kind, plan)) return 0;
  auto temp = DosFile::Open(platform::kTempFileName, "wb+");
  if (!temp) return Failed();
  const std::vector<uint8_t> pnames = PNamesBytes();
  const bool written = kind == OutputKind::kWad ? WritePwad(*temp, plan, pnames)
                                                : temp->Write(pnames.data(), pnames.size()) == pnames.size();
  plan.existing.reset();
  if (!temp->Close() || !written || !platform::DosReplace(platform::kTempFileName, output)) {
    platform::DosDelete(platform::kTempFileName);
    return Failed();
  }
  Redraw();
  return 1;
}

}  // namespace zeb
