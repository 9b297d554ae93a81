// The texture writer: the new texture joins the textures of an old texture
// resource (replacing a namesake) and the resource goes into a patch WAD or
// a RAW file; or the texture is appended to a text file as lines. The whole
// output is built in "ZEB.TMP" first.
#include "zeb/texture/texture_writer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/texture/boxes.h"
#include "zeb/texture/patch_editor.h"
#include "zeb/texture/texture_directory.h"
#include "zeb/texture/texture_resource.h"
#include "zeb/transfer/resource_output.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

using platform::DosFile;

// Where the old textures come from.
struct OldTextures {
  std::unique_ptr<DosFile> ownFile;  // the output file, when it is the source
  DosFile* file = nullptr;
  ResourceSpan span;
  std::vector<TextureEntry> table;
  uint16_t count = 0;
};

void Redraw() {
  DrawDirectoryScreen();
  DrawPatchPanel();
}

void Fail() {
  Redraw();
  ShowMessage(message::kErrorWriting);
}

void UpperCase(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

void Add16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Add32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Everything of the new record behind its name and first field. The fields
// unused by the games are 0, 1 and 0 in a new texture and stay as they were
// in an edited one.
void AddNewRecordBody(std::vector<uint8_t>& out) {
  Add16(out, NewTextureWidth);
  Add16(out, NewTextureHeight);
  Add32(out, NewTextureColumnDirectory);
  Add16(out, PlacedCount);
  for (int k = 0; k < PlacedCount; ++k) {
    Add16(out, PlacedPatches[k].x);
    Add16(out, PlacedPatches[k].y);
    Add16(out, PlacedPatches[k].pname);
    Add16(out, PlacedPatches[k].stepDir);
    Add16(out, PlacedPatches[k].colormap);
  }
}

void AddNewName(std::vector<uint8_t>& out) {
  char name[8] = {};
  std::memcpy(name, FirstFieldText, strnlen(FirstFieldText, 8));
  out.insert(out.end(), name, name + 8);
}

// An old record's body copied as it stands, its patch records as far as the
// resource holds them.
void AddOldRecordBody(std::vector<uint8_t>& out, const OldTextures& old, int32_t record) {
  uint8_t fields[10] = {};
  old.file->Seek(record + 12);
  old.file->Read(fields, sizeof fields);
  const int64_t room = (old.span.end - record - kTextureHeaderSize) / kPatchRecordSize;
  const uint16_t n = static_cast<uint16_t>(std::min<int64_t>(platform::LoadLe16(fields + 8), room));
  std::vector<uint8_t> patches(static_cast<size_t>(n) * kPatchRecordSize);
  const uint16_t got = static_cast<uint16_t>(old.file->Read(patches.data(), patches.size()) / kPatchRecordSize);
  platform::StoreLe16(fields + 8, got);
  out.insert(out.end(), fields, fields + sizeof fields);
  out.insert(out.end(), patches.begin(), patches.begin() + static_cast<ptrdiff_t>(got) * kPatchRecordSize);
}

std::vector<uint8_t> BuildTextureResource(const OldTextures& old) {
  int replaced = -1;
  for (int i = 0; i < old.count && replaced < 0; ++i)
    if (std::strcmp(old.table[static_cast<size_t>(i)].name, FirstFieldText) == 0) replaced = i;
  const uint32_t count = old.count + (replaced < 0 ? 1u : 0u);
  std::vector<uint8_t> out;
  Add32(out, count);
  out.resize(4 + 4 * static_cast<size_t>(count));
  for (int i = 0; i < old.count; ++i) {
    platform::StoreLe32(out.data() + 4 + 4 * i, static_cast<uint32_t>(out.size()));
    const TextureEntry& entry = old.table[static_cast<size_t>(i)];
    out.insert(out.end(), entry.name, entry.name + 8);
    Add32(out, 0);
    if (i == replaced)
      AddNewRecordBody(out);
    else
      AddOldRecordBody(out, old, entry.offset);
  }
  if (replaced < 0) {
    platform::StoreLe32(out.data() + 4 + 4 * old.count, static_cast<uint32_t>(out.size()));
    AddNewName(out);
    Add32(out, 0);
    AddNewRecordBody(out);
  }
  return out;
}

std::string TextLines() {
  std::string lines;
  char line[128];
  std::snprintf(line, sizeof line, "%-24s%-8d%d\r\n", FirstFieldText, NewTextureWidth, NewTextureHeight);
  lines += line;
  for (int k = 0; k < PlacedCount; ++k) {
    const int pname = PlacedPatches[k].pname;
    const char* name = pname >= 0 && pname < PNameCount ? PNamesTable[static_cast<size_t>(pname)].name : "";
    std::snprintf(line, sizeof line, "*       %-16s%-8d%d\r\n", name, PlacedPatches[k].x, PlacedPatches[k].y);
    lines += line;
  }
  return lines;
}

bool ReadWholeFile(DosFile& file, std::vector<uint8_t>& bytes) {
  const int64_t length = file.Length();
  if (length < 0) return false;
  bytes.resize(static_cast<size_t>(length));
  return file.Seek(0) && file.Read(bytes.data(), bytes.size()) == bytes.size();
}

// The texture resource being viewed in the open WAD.
bool ViewedSource(OldTextures& old) {
  if (!OpenWad || TextureResourceEntry < 0 || TextureResourceEntry >= EntryCount) return false;
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(TextureResourceEntry)];
  old.file = OpenWad.get();
  old.span = SpanInFile(*OpenWad, entry.offset, entry.size);
  old.count = ReadTextureNames(*OpenWad, old.span, old.table).count;
  return true;
}

// A RAW output that exists must be a texture resource in full.
bool RawSource(std::unique_ptr<DosFile> file, OldTextures& old) {
  old.ownFile = std::move(file);
  old.file = old.ownFile.get();
  old.span = SpanInFile(*old.file, 0, old.file->Length());
  const TextureNamesRead read = ReadTextureNames(*old.file, old.span, old.table);
  old.count = read.count;
  return read.stored >= 0 && read.stored == read.count;
}

// A WAD output that exists: its own texture resource of that name (the last
// one) if it has one, else the one being viewed.
bool WadSource(std::unique_ptr<DosFile> file, OldTextures& old) {
  if (!ReadWadRecords(*file, SecondDirectory)) return false;
  const WadDirEntry* own = nullptr;
  for (const WadDirEntry& entry : SecondDirectory)
    if (std::strncmp(entry.name, TextureLumpName, 8) == 0) own = &entry;
  if (own == nullptr) return ViewedSource(old);
  old.ownFile = std::move(file);
  old.file = old.ownFile.get();
  old.span = SpanInFile(*old.file, own->offset, own->size);
  old.count = ReadTextureNames(*old.file, old.span, old.table).count;
  return true;
}

// The bytes "ZEB.TMP" is to hold; false when the output cannot be used.
bool BuildOutput(OutputKind kind, const std::string& output, std::vector<uint8_t>& bytes) {
  auto existing = DosFile::Open(output, "rb");
  if (kind == OutputKind::kText) {
    if (existing && !ReadWholeFile(*existing, bytes)) return false;
    const std::string lines = TextLines();
    bytes.insert(bytes.end(), lines.begin(), lines.end());
    return true;
  }
  OldTextures old;
  bool usable;
  if (!existing)
    usable = ViewedSource(old);
  else if (kind == OutputKind::kRaw)
    usable = RawSource(std::move(existing), old);
  else
    usable = WadSource(std::move(existing), old);
  if (!usable) return false;
  bytes = BuildTextureResource(old);
  return true;
}

}  // namespace

void SaveTextureData() {
  UpperCase(FirstFieldText);
  UpperCase(SecondFieldText);
  const std::string output = SecondFieldText;
  const OutputKind kind = OutputKindOf(output, true, false);
  if (kind == OutputKind::kNone) return Fail();
  ShowNoticeBox("         Saving Texture Data...         ");
  // Writing over the open WAD would pull the file from under the browser.
  if (IsOpenWad(output)) return Fail();
  std::vector<uint8_t> bytes;
  if (!BuildOutput(kind, output, bytes)) return Fail();
  auto temp = DosFile::Open(platform::kTempFileName, "wb+");
  if (!temp) return Fail();
  const bool written = temp->Write(bytes.data(), bytes.size()) == bytes.size();
  if (!temp->Close() || !written) {
    platform::DosDelete(platform::kTempFileName);
    return Fail();
  }
  if (!DeliverTempFile(output, kind, TextureLumpName)) return Fail();
  Redraw();
}

}  // namespace zeb
