// -x: a WAD taken apart into deutex's folder layout. Every resource becomes
// the file a modder edits (PNG, WAV, MIDI, text) only where the build turns
// that file back into the same bytes; anything else keeps its bytes as a
// .lmp file. The one allowance is the pictures: a picture whose posts lie
// otherwise than the build lays them comes back with the same pixels and
// offsets, and is named when the folder is written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zeb/batch/batch.h"
#include "zeb/batch/batch_files.h"
#include "zeb/batch/progress_line.h"
#include "zeb/core/globals.h"
#include "zeb/folder/folder.h"
#include "zeb/folder/folder_layout.h"
#include "zeb/folder/wadinfo.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"
#include "zeb/music/midi_to_mus.h"
#include "zeb/platform/machine.h"
#include "zeb/sound/sound_codecs.h"
#include "zeb/sound/speaker_sound.h"
#include "zeb/sound/speaker_text.h"
#include "zeb/texture/texture_text.h"
#include "zeb/transfer/pwad_writer.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

using batch::FolderSection;
using platform::Pc;

// One lump of the WAD, its bytes in memory.
struct Lump {
  std::string name;
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool cut = false;  // its record reaches past the end of the file
};

enum class FileKind {
  kMarker,   // no file
  kBytes,    // the lump's bytes as they are (.lmp, .mus, .mid)
  kPicture,  // PNG with grAb
  kFlat,     // PNG
  kSound,    // WAV
  kSpeaker,  // text
  kLevel,    // a small WAD of the marker and its lumps
  kTexture,  // text
};

struct Planned {
  batch::WadinfoLine line;
  FileKind kind = FileKind::kBytes;
  const char* extension = ".lmp";
  size_t first = 0, count = 1;  // the lumps it holds
  std::string text;             // a texture's
  int width = 0, height = 0;    // a flat's
  bool exact = true;            // a picture comes back byte for byte
};

// Lumps by name that hold no picture, however their bytes look.
constexpr const char* kNoPictures[] = {"PLAYPAL", "COLORMAP", "ENDOOM", "ENDTEXT", "ENDSTRF",
                                       "GENMIDI", "DMXGUS",   "DMXGUSC", "TINTTAB"};

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

bool NamedNoPicture(const std::string& name) {
  if (StartsWith(name, "DEMO")) return true;
  return std::find(std::begin(kNoPictures), std::end(kNoPictures), name) != std::end(kNoPictures);
}

// The side of a flat of size bytes: 64 wide, or square where the size is
// the square of a power of two from 64 on (the high-resolution flats).
bool FlatSides(size_t size, int& width, int& height) {
  for (int side = 64; side <= kMaxPictureSide; side *= 2)
    if (size == static_cast<size_t>(side) * side) {
      width = height = side;
      return true;
    }
  if (size == 0 || size % 64 != 0 || size / 64 > kMaxPictureSide) return false;
  width = 64;
  height = static_cast<int>(size / 64);
  return true;
}

bool IsMusic(const Lump& lump) {
  return (lump.size >= 4 && std::memcmp(lump.data, "MUS\x1a", 4) == 0) || IsMidiFile(lump.data, lump.size);
}

// A digitised sound that its WAV gives back as it is.
bool IsExactSound(const Lump& lump) {
  sound::Sound decoded;
  if (lump.size < 2 || lump.data[0] != 3 || lump.data[1] != 0) return false;
  if (!sound::DecodeSoundLump(lump.data, lump.size, decoded) || decoded.rate > UINT16_MAX) return false;
  const std::vector<uint8_t> again =
      sound::EncodeSoundLump(static_cast<uint16_t>(decoded.rate), decoded.samples.data(), decoded.samples.size());
  return again.size() == lump.size && std::equal(again.begin(), again.end(), lump.data);
}

// A PC speaker sound its text gives back as it is.
bool IsExactSpeakerSound(const Lump& lump) {
  if (!StartsWith(lump.name, "DP") || lump.size < sound::kSpeakerHeaderBytes) return false;
  const std::vector<uint8_t> tones = sound::DecodeSpeakerLump(lump.data, lump.size);
  const std::vector<uint8_t> again = sound::EncodeSpeakerLump(tones);
  return again.size() == lump.size && std::equal(again.begin(), again.end(), lump.data);
}

bool IsPicture(const Lump& lump) {
  return !lump.cut && lump.size <= INT32_MAX && IsValidPicture(lump.data, static_cast<int64_t>(lump.size));
}

// A whole picture's bitmap (IsPicture), at its own size, and its offsets.
struct Picture {
  IndexedBitmap bitmap;
  int16_t left = 0, top = 0;
};
Picture DecodePicture(const Lump& lump) {
  Picture picture;
  // A whole picture's posts lie inside it: drawn at its own size, with
  // nothing to clip.
  const int width = PictureWidth(lump.data), height = PictureHeight(lump.data);
  picture.bitmap = IndexedBitmap(width, height, kTransparentIndex);
  DrawPictureColumns(lump.data, static_cast<int32_t>(lump.size), PictureSurface{picture.bitmap.pixels.data(), width, height},
                     0, 0, 0, 0, width - 1, height - 1);
  picture.left = static_cast<int16_t>(platform::LoadLe16(lump.data + 4));
  picture.top = static_cast<int16_t>(platform::LoadLe16(lump.data + 6));
  return picture;
}

// Whether a picture lump's bytes are all the picture's: the header, the
// column table and the columns, nothing behind the last one.
bool WhollyPicture(const Lump& lump) {
  const int width = PictureWidth(lump.data);
  int64_t end = kPictureHeaderBytes + 4 * int64_t{width};
  const bool tall = IsTallPicture(PictureHeight(lump.data));
  for (int x = 0; x < width; ++x) {
    const int64_t start = ColumnStart(lump.data, static_cast<int64_t>(lump.size), x);
    PostWalker walker(lump.data, static_cast<int64_t>(lump.size), start, tall);
    Post post;
    int64_t at = start;
    while (walker.Next(post)) at = post.pixels - lump.data + post.length + 1;
    end = std::max(end, at + 1);
  }
  return end == static_cast<int64_t>(lump.size);
}

bool ReencodesExactly(const Lump& lump, const Picture& picture) {
  const std::vector<uint8_t> again = EncodePicture(RowsOf(picture.bitmap), picture.bitmap.width,
                                                   picture.bitmap.height, picture.left, picture.top,
                                                   kDeutexLongestPost);
  return again.size() == lump.size && std::equal(again.begin(), again.end(), lump.data);
}

// How the texture resources and PNAMES go into the folder.
struct TexturePlan {
  std::map<size_t, std::string> texts;  // lump index of a texture resource written as text
  bool implied = false;                 // PNAMES is left to the build, its names in textures/pnames.lmp
  size_t pnames = SIZE_MAX;
};

bool SameBytes(const std::vector<uint8_t>& bytes, const Lump& lump) {
  return bytes.size() == lump.size && std::equal(bytes.begin(), bytes.end(), lump.data);
}

// The texture resources go as text where the build composes them again
// byte for byte, numbering the patches by the WAD's own PNAMES. PNAMES
// itself is left out of wadinfo.txt, as deutex leaves it, where it lies
// right behind the last texture resource (where the build puts it) and no
// texture adds a name to it: its bytes go to textures/pnames.lmp, which
// wadinfo.txt does not list, and which the build numbers the patches by.
// deutex, which does not read that file, numbers them by its IWAD's
// PNAMES, as it does for a folder of its own. Otherwise PNAMES is a lump of
// its own, and the build numbers the patches by it.
TexturePlan PlanTextures(const std::vector<Lump>& lumps) {
  TexturePlan plan;
  std::vector<size_t> textures;
  for (size_t i = 0; i < lumps.size(); ++i) {
    const std::string& name = lumps[i].name;
    if (name == "PNAMES" && plan.pnames == SIZE_MAX) plan.pnames = i;
    if ((name == "TEXTURE1" || name == "TEXTURE2") &&
        std::none_of(textures.begin(), textures.end(), [&](size_t t) { return lumps[t].name == name; }))
      textures.push_back(i);
  }
  if (plan.pnames == SIZE_MAX || textures.empty() || lumps[plan.pnames].cut) return plan;
  const Lump& pnames = lumps[plan.pnames];
  std::vector<std::string> names;
  if (!ParsePatchNames(pnames.data, pnames.size, names)) return plan;

  bool allExact = true;
  for (size_t k : textures) {
    const Lump& lump = lumps[k];
    std::string text;
    std::vector<TextureDefinition> definitions;
    TextFault fault;
    PatchList list;
    std::vector<uint8_t> composed;
    const bool exact = !lump.cut && TextureResourceToText(lump.data, lump.size, names, text) &&
                       ParseTextureText(text, definitions, fault) && list.Start(pnames.data, pnames.size) &&
                       ComposeTextureResource(definitions, list, composed) && SameBytes(composed, lump) &&
                       SameBytes(list.Resource(), pnames);
    if (exact) plan.texts[k] = std::move(text);
    allExact = allExact && exact;
  }
  plan.implied = allExact && textures.back() + 1 == plan.pnames;
  return plan;
}

// The plan: a line of wadinfo.txt and a file for each resource, in the
// WAD's order.
class Planner {
 public:
  explicit Planner(const std::vector<Lump>& lumps) : lumps_(lumps), textures_(PlanTextures(lumps)) {}
  // The PNAMES lump left out of wadinfo.txt, or SIZE_MAX.
  size_t ImpliedPnames() const { return textures_.implied ? textures_.pnames : SIZE_MAX; }

  std::vector<Planned> Plan() {
    for (size_t i = 0; i < lumps_.size(); i = PlanFrom(i)) {
    }
    return std::move(plan_);
  }

 private:
  // Plans the resource(s) from lump i on; the index of the next.
  size_t PlanFrom(size_t i) {
    const Lump& lump = lumps_[i];
    const bool marker = lump.size == 0 && batch::IsMarkerName(lump.name);
    if (space_ != nullptr) {
      if (marker) {
        Add(i, space_->section, FileKind::kMarker);
        if (batch::IsEndOf(*space_, lump.name)) space_ = nullptr;
        return i + 1;
      }
      PlanInNamespace(i);
      return i + 1;
    }
    if (marker) {
      for (const batch::Namespace& space : batch::Namespaces())
        if (batch::IsStartOf(space, lump.name)) space_ = &space;
      Add(i, space_ != nullptr ? space_->section : FolderSection::kLumps, FileKind::kMarker);
      return i + 1;
    }
    if (const size_t end = LevelEnd(i); end > i + 1) {
      Add(i, FolderSection::kLevels, FileKind::kLevel, ".wad").count = end - i;
      return end;
    }
    PlanGlobal(i);
    return i + 1;
  }

  void PlanInNamespace(size_t i) {
    const Lump& lump = lumps_[i];
    if (!lump.cut && space_->section == FolderSection::kFlats) {
      int width = 0, height = 0;
      if (FlatSides(lump.size, width, height)) {
        Planned& flat = Add(i, FolderSection::kFlats, FileKind::kFlat, ".png");
        flat.width = width;
        flat.height = height;
        return;
      }
    }
    if (space_->section != FolderSection::kFlats && IsPicture(lump)) {
      AddPicture(i, space_->section, DecodePicture(lump));
      return;
    }
    Add(i, FolderSection::kLumps, FileKind::kBytes);
  }

  void PlanGlobal(size_t i) {
    const Lump& lump = lumps_[i];
    if (lump.cut) {
      Add(i, FolderSection::kLumps, FileKind::kBytes);
      return;
    }
    if (auto text = textures_.texts.find(i); text != textures_.texts.end()) {
      Add(i, lump.name == "TEXTURE1" ? FolderSection::kTexture1 : FolderSection::kTexture2, FileKind::kTexture,
          ".txt")
          .text = text->second;
      return;
    }
    if (i == textures_.pnames && textures_.implied) return;
    if (lump.name == "PNAMES" || StartsWith(lump.name, "TEXTURE") || NamedNoPicture(lump.name)) {
      Add(i, FolderSection::kLumps, FileKind::kBytes);
      return;
    }
    if (IsMusic(lump)) {
      const bool mus = lump.data[0] == 'M' && lump.data[1] == 'U';
      Add(i, FolderSection::kMusics, FileKind::kBytes, mus ? ".mus" : ".mid");
      return;
    }
    if (IsExactSound(lump)) {
      Add(i, FolderSection::kSounds, FileKind::kSound, ".wav");
      return;
    }
    if (IsExactSpeakerSound(lump)) {
      Add(i, FolderSection::kSounds, FileKind::kSpeaker, ".txt");
      return;
    }
    if (IsPicture(lump) && WhollyPicture(lump)) {
      AddPicture(i, FolderSection::kGraphics, DecodePicture(lump));
      return;
    }
    Add(i, FolderSection::kLumps, FileKind::kBytes);
  }

  void AddPicture(size_t i, FolderSection section, const Picture& picture) {
    Planned& planned = Add(i, section, FileKind::kPicture, ".png");
    planned.exact = ReencodesExactly(lumps_[i], picture);
    int16_t left = 0, top = 0;
    batch::DefaultOffsets(section, picture.bitmap.width, picture.bitmap.height, left, top);
    // Patches, like deutex's, name offsets only where they are not the usual.
    planned.line.hasOffsets = section != FolderSection::kPatches || picture.left != left || picture.top != top;
    planned.line.left = picture.left;
    planned.line.top = picture.top;
  }

  // The end of the level whose marker is lump i: behind its last lump, or
  // i + 1 when i is no level's marker.
  size_t LevelEnd(size_t i) const {
    if (i + 1 >= lumps_.size() || batch::IsClassicLevelLump(lumps_[i].name)) return i + 1;
    const std::string& next = lumps_[i + 1].name;
    if (next == "TEXTMAP") {
      for (size_t j = i + 1; j < lumps_.size(); ++j)
        if (lumps_[j].name == "ENDMAP") return j + 1;
      return i + 1;
    }
    if (next != "THINGS") return i + 1;
    std::set<std::string> seen;
    size_t end = i + 1;
    while (end < lumps_.size() && batch::IsClassicLevelLump(lumps_[end].name) && seen.insert(lumps_[end].name).second)
      ++end;
    return end;
  }

  Planned& Add(size_t i, FolderSection section, FileKind kind, const char* extension = ".lmp") {
    Planned planned;
    planned.first = i;
    planned.kind = kind;
    planned.extension = extension;
    planned.line.section = section;
    planned.line.name = lumps_[i].name;
    if (kind != FileKind::kMarker) {
      // A second resource of a name in one folder gets a file of its own.
      const std::string stem = batch::FileStem(lumps_[i].name);
      std::string file = stem;
      std::set<std::string>& used = stems_[batch::SectionFolder(section)];
      for (int n = 1; !used.insert(file).second; ++n) file = stem + "~" + std::to_string(n);
      planned.line.file = file;
      planned.line.namedFile = file != stem;
    }
    plan_.push_back(std::move(planned));
    return plan_.back();
  }

  const std::vector<Lump>& lumps_;
  TexturePlan textures_;
  const batch::Namespace* space_ = nullptr;
  std::map<std::string, std::set<std::string>> stems_;
  std::vector<Planned> plan_;
};

std::string FilePath(const std::string& folder, const Planned& planned) {
  return folder + "/" + batch::SectionFolder(planned.line.section) + "/" + planned.line.file + planned.extension;
}

// A level as the small WAD deutex writes: its lumps in order, the
// directory behind them.
bool WriteLevel(const std::string& path, const std::vector<Lump>& lumps, const Planned& planned) {
  auto file = DosFile::Open(path, "wbx");
  if (!file) return false;
  file->Unbuffered();
  PwadWriter writer(*file);
  bool written = true;
  for (size_t k = planned.first; k < planned.first + planned.count && written; ++k)
    written = writer.Add(lumps[k].name.c_str(), lumps[k].data, lumps[k].size);
  written = written && writer.Finish();
  written = file->Close() && written;
  if (!written) platform::DosDelete(path);
  return written;
}

// The file's bytes for a resource; false when it cannot be made.
bool FileBytes(const Planned& planned, const Lump& lump, const Palette8& palette, std::vector<uint8_t>& bytes) {
  switch (planned.kind) {
    case FileKind::kMarker:
    case FileKind::kLevel: return false;
    case FileKind::kBytes: bytes.assign(lump.data, lump.data + lump.size); return true;
    case FileKind::kTexture: bytes.assign(planned.text.begin(), planned.text.end()); return true;
    case FileKind::kSound: {
      sound::Sound decoded;
      sound::DecodeSoundLump(lump.data, lump.size, decoded);
      bytes = sound::EncodeWav(decoded.rate, decoded.samples.data(), decoded.samples.size());
      return true;
    }
    case FileKind::kSpeaker: {
      const std::string text = sound::SpeakerTonesToText(sound::DecodeSpeakerLump(lump.data, lump.size));
      bytes.assign(text.begin(), text.end());
      return true;
    }
    case FileKind::kFlat: {
      PngPicture png;
      png.width = planned.width;
      png.height = planned.height;
      png.palette = palette.data();
      png.flatTransparency = true;
      png.stride = planned.width;
      return EncodePng(lump.data, png, bytes);
    }
    case FileKind::kPicture: {
      const Picture picture = DecodePicture(lump);
      PngPicture png;
      png.width = picture.bitmap.width;
      png.height = picture.bitmap.height;
      png.stride = picture.bitmap.width;
      png.palette = palette.data();
      png.isPicture = true;
      png.left = picture.left;
      png.top = picture.top;
      return EncodePng(picture.bitmap.pixels.data(), png, bytes);
    }
  }
  return false;
}

std::string WadinfoText(const std::vector<Planned>& plan, const std::string& wadName) {
  std::string text = "# Written by ZEB from " + wadName +
                     "\n# The WAD's resources in its order, each in the section of its kind\n";
  bool first = true;
  FolderSection section = FolderSection::kLumps;
  for (const Planned& planned : plan) {
    if (first || planned.line.section != section) {
      section = planned.line.section;
      text += std::string("\n[") + batch::SectionName(section) + "]\n";
      first = false;
    }
    text += batch::FormatWadinfoLine(planned.line);
  }
  return text;
}

// Names of the first few lumps in the list, for a message.
std::string SomeNames(const std::vector<std::string>& names) {
  constexpr size_t kShown = 8;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > kShown) text += ", ...";
  return text;
}

bool Fail(const char* format, const std::string& what) {
  Pc().ConsolePrintf(format, what.c_str());
  return false;
}

}  // namespace

bool ExtractWadToFolder(const std::string& wadName, const std::string& folder) {
  uint8_t magic[4] = {};
  if (OpenWad->ReadAt(0, magic, 4) != 4 || (std::memcmp(magic, "IWAD", 4) != 0 && std::memcmp(magic, "PWAD", 4) != 0))
    return Fail("\360 %s is not a WAD file.\n", wadName);
  OpenWad->Seek(0);
  ReadWadDirectory();
  const int64_t length = OpenWad->Length();
  std::vector<uint8_t> wad(static_cast<size_t>(std::max<int64_t>(length, 0)));
  if (OpenWad->ReadAt(0, wad.data(), wad.size()) != wad.size()) return Fail("\360 Error reading %s.\n", wadName);

  std::vector<Lump> lumps(static_cast<size_t>(EntryCount));
  std::vector<std::string> cut;
  for (int32_t i = 0; i < EntryCount; ++i) {
    const WadDirEntry& entry = ResourceDirectory[i];
    Lump& lump = lumps[i];
    lump.name = std::string(batch::EntryName(entry));
    const int64_t start = std::clamp<int64_t>(entry.offset, 0, length);
    const int64_t end = std::clamp<int64_t>(start + std::max(entry.size, 0), start, length);
    lump.data = wad.data() + start;
    lump.size = static_cast<size_t>(end - start);
    lump.cut = entry.offset < 0 || static_cast<int64_t>(entry.offset) + std::max(entry.size, 0) > length;
    if (lump.cut) cut.push_back(lump.name);
  }
  Planner planner(lumps);
  const std::vector<Planned> plan = planner.Plan();
  const size_t impliedPnames = planner.ImpliedPnames();
  const std::string pnamesFile = folder + "/" + batch::kPatchNamesFile;

  // Nothing is written over: a folder that holds any of the files stays as
  // it is.
  const std::string wadinfo = folder + "/wadinfo.txt";
  for (const std::string& name : {wadinfo, pnamesFile})
    if (platform::DosFileExists(name)) return Fail("\360 %s exists already; -x writes into a new folder.\n", name);
  for (const Planned& planned : plan)
    if (planned.kind != FileKind::kMarker && platform::DosFileExists(FilePath(folder, planned)))
      return Fail("\360 %s exists already; -x writes into a new folder.\n", FilePath(folder, planned));
  std::set<std::string> folders;
  for (const Planned& planned : plan)
    if (planned.kind != FileKind::kMarker) folders.insert(batch::SectionFolder(planned.line.section));
  if (!platform::DosMakeDirectory(folder)) return Fail("\360 Can't create the folder %s.\n", folder);
  for (const std::string& name : folders)
    if (!platform::DosMakeDirectory(folder + "/" + name)) return Fail("\360 Can't create the folder %s.\n", folder + "/" + name);

  // The folders as the host names them, found once: the files in them were
  // checked above and have names of their own.
  std::map<std::string, std::string> hostFolders;
  for (const std::string& name : folders) hostFolders[name] = platform::ResolveDosName(folder + "/" + name);
  const Palette8 palette = WadPalette();
  std::vector<std::string> inexact;
  {
    batch::ProgressLine progress("Writing", plan.size());
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < plan.size(); ++k) {
      progress.Show(k + 1);
      const Planned& planned = plan[k];
      if (planned.kind == FileKind::kMarker) continue;
      const std::string path = FilePath(folder, planned);
      const bool written = planned.kind == FileKind::kLevel
                               ? WriteLevel(path, lumps, planned)
                               : FileBytes(planned, lumps[planned.first], palette, bytes) &&
                                     platform::WriteNewFileAtPath(
                                         hostFolders[batch::SectionFolder(planned.line.section)] + "/" +
                                             planned.line.file + planned.extension,
                                         bytes.data(), bytes.size());
      if (!written) {
        progress.End();
        return Fail("\360 Error writing %s.\n", path);
      }
      if (!planned.exact) inexact.push_back(planned.line.name);
    }
  }
  if (impliedPnames != SIZE_MAX &&
      !platform::DosWriteNewFile(pnamesFile, lumps[impliedPnames].data, lumps[impliedPnames].size))
    return Fail("\360 Error writing %s.\n", pnamesFile);
  const std::string text = WadinfoText(plan, wadName);
  if (!platform::DosWriteNewFile(wadinfo, text.data(), text.size())) return Fail("\360 Error writing %s.\n", wadinfo);

  if (!cut.empty())
    Pc().ConsolePrintf("\360 %zu resources reach past the end of the file; written as far as it holds them: %s\n",
                       cut.size(), SomeNames(cut).c_str());
  if (!inexact.empty())
    Pc().ConsolePrintf("\360 %zu pictures will be built with the same pixels and offsets, their columns laid out "
                       "anew: %s\n",
                       inexact.size(), SomeNames(inexact).c_str());
  Pc().ConsolePrintf("\360 Done. %zu resources written to %s.\n", lumps.size(), wadinfo.c_str());
  return true;
}

}  // namespace zeb
