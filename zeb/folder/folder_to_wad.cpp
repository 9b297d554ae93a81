// -build: a WAD made from a folder in deutex's layout, in the order of its
// wadinfo.txt. Everything is checked before anything counts: a missing
// file, a file listed twice, a picture that cannot be read or a texture
// naming an unknown patch stops the build with the file and the line, and
// the WAD is written into "ZEB.TMP", which takes the output's name only
// when it is complete.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zeb/batch/batch.h"
#include "zeb/batch/batch_files.h"
#include "zeb/batch/progress_line.h"
#include "zeb/core/globals.h"
#include "zeb/core/run.h"
#include "zeb/core/settings.h"
#include "zeb/folder/folder.h"
#include "zeb/folder/folder_layout.h"
#include "zeb/folder/wadinfo.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/image/png_reader.h"
#include "zeb/image/wad_palette.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/sound/sound_codecs.h"
#include "zeb/sound/speaker_text.h"
#include "zeb/texture/texture_text.h"
#include "zeb/transfer/pwad_layout.h"
#include "zeb/transfer/pwad_writer.h"

namespace zeb {

namespace {

using batch::FolderSection;
using platform::Pc;

// A line of wadinfo.txt with the file it stands for.
struct Source {
  // The parsed line; its line number goes into every fault message about this source.
  batch::WadinfoLine line;
  std::string path;    // the file; empty for a marker or a repeat
  std::string shown;   // the same from the folder on, for messages
  // Set when no file was found and the line is a marker name with no file named; the lump is then
  // written empty.
  bool marker = false;
};

// Lumps read from an IWAD in the current folder, which the folder's
// textures may use patches of and whose palette pictures are made in when
// the folder has none: the files deutex needs its IWAD for.
struct Iwad {
  // Every directory name of the IWAD read; a texture may use any of them as a patch without the
  // folder supplying it.
  std::set<std::string> names;
  std::optional<Palette8> palette;
  std::vector<uint8_t> pnames;  // its PNAMES, empty when it has none
};

// Only the first IWAD that opens is read, in kIwadNames order. If its directory cannot be read,
// the result is empty and the later names are not tried.
Iwad ReadIwad() {
  Iwad iwad;
  for (const char* name : kIwadNames) {
    auto file = DosFile::Open(name, "rb");
    if (!file) continue;
    uint8_t header[kWadHeaderSize];
    int32_t directory = 0;
    std::vector<uint8_t> records;
    if (!ReadPwadDirectory(*file, file->Length(), header, directory, records)) return iwad;
    for (size_t at = 0; at < records.size(); at += kDirectoryRecordSize) {
      WadDirEntry entry;
      DecodeDirectoryRecord(records.data() + at, entry);
      iwad.names.insert(std::string(batch::EntryName(entry)));
      // Only the first PNAMES entry of 1 byte up to under 1 MiB is kept. A short read empties it
      // again, so ComposeTextures falls back to the next choice.
      if (batch::EntryName(entry) == "PNAMES" && iwad.pnames.empty() && entry.size > 0 && entry.size < (1 << 20)) {
        iwad.pnames.resize(static_cast<size_t>(entry.size));
        if (file->ReadAt(entry.offset, iwad.pnames.data(), iwad.pnames.size()) != iwad.pnames.size())
          iwad.pnames.clear();
      }
      Palette8 palette;
      // The test for a palette already held comes last, so a later PLAYPAL is still read, but only
      // the first good one is kept.
      if (batch::EntryName(entry) == "PLAYPAL" && entry.size >= 768 &&
          file->ReadAt(entry.offset, palette.data(), palette.size()) == palette.size() && !iwad.palette)
        iwad.palette = palette;
    }
    return iwad;
  }
  return iwad;
}

// The lumps of a small WAD (a level's file): false unless it is a WAD whose
// records all lie inside it.
struct WadLump {
  std::string name;
  size_t offset = 0, size = 0;
};
// Needs the PWAD or IWAD tag, at least one entry, and a directory that ends inside the file. Count
// and offset are signed 32-bit values widened to 64 bits, so count * 16 cannot wrap: a count of
// 0x7fffffff asks for about 34 GB and is refused.
bool ParseSmallWad(const std::vector<uint8_t>& file, std::vector<WadLump>& lumps) {
  if (file.size() < kWadHeaderSize || (std::memcmp(file.data(), "PWAD", 4) != 0 && std::memcmp(file.data(), "IWAD", 4) != 0))
    return false;
  const int64_t count = static_cast<int32_t>(platform::LoadLe32(file.data() + 4));
  const int64_t directory = static_cast<int32_t>(platform::LoadLe32(file.data() + 8));
  if (count < 1 || directory < 0 || directory + count * kDirectoryRecordSize > static_cast<int64_t>(file.size()))
    return false;
  for (int64_t i = 0; i < count; ++i) {
    WadDirEntry entry;
    DecodeDirectoryRecord(file.data() + directory + i * kDirectoryRecordSize, entry);
    // A lump of size 0 may carry any offset; it is stored with offset 0 so the pointer AddLevel
    // forms stays inside the buffer.
    if (entry.size < 0 || (entry.size > 0 && (entry.offset < 0 ||
                                              int64_t{entry.offset} + entry.size > static_cast<int64_t>(file.size()))))
      return false;
    lumps.push_back({std::string(batch::EntryName(entry)), static_cast<size_t>(entry.size > 0 ? entry.offset : 0),
                     static_cast<size_t>(entry.size)});
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Builder {
 public:
  Builder(std::string wadinfoName, std::string output)
      : wadinfoName_(std::move(wadinfoName)), output_(std::move(output)) {
    // Example: "a/b/wadinfo.txt" gives "a/b", "/wadinfo.txt" gives "/", and a bare "wadinfo.txt"
    // gives ".".
    const size_t slash = wadinfoName_.rfind('/');
    folder_ = slash == std::string::npos ? "." : wadinfoName_.substr(0, slash == 0 ? 1 : slash);
  }

  bool Run() {
    std::vector<uint8_t> text;
    if (!platform::ReadWholeFile(wadinfoName_, text)) {
      Pc().ConsolePrintf("\360 Error reading %s.\n", wadinfoName_.c_str());
      return false;
    }
    std::vector<batch::WadinfoLine> lines;
    batch::WadinfoFault fault;
    if (!batch::ParseWadinfo(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), lines, fault))
      return LineFault(fault.line, fault.message);
    // Each step runs only after all those before it have succeeded, so the temporary file is
    // created only once every line has resolved, no file repeats and every texture has composed.
    return Resolve(lines) && CheckTwice() && ComposeTextures() && Write();
  }

 private:
  // The IWAD is read lazily, at most once. A build with no texture resources and a readable
  // PLAYPAL of its own never opens one.
  const Iwad& TheIwad() {
    if (!iwadRead_) iwad_ = ReadIwad();
    iwadRead_ = true;
    return iwad_;
  }

  bool LineFault(int line, const std::string& message) {
    Pc().ConsolePrintf("\360 %s, line %d: %s.\n", wadinfoName_.c_str(), line, message.c_str());
    return false;
  }
  bool FileFault(const std::string& file, int line, const std::string& message) {
    Pc().ConsolePrintf("\360 %s, line %d: %s.\n", file.c_str(), line, message.c_str());
    return false;
  }

  // Finds each line's file, or takes the line for a marker.
  bool Resolve(const std::vector<batch::WadinfoLine>& lines) {
    for (const batch::WadinfoLine& line : lines) {
      Source source;
      source.line = line;
      // A "*" line keeps no path. CheckTwice skips it, and AddSource writes it through
      // AddSameAsLast.
      if (line.repeat) {
        if (sources_.empty()) return LineFault(line.line, "\"*\" repeats the resource before it, and there is none");
        sources_.push_back(std::move(source));
        continue;
      }
      const std::string stem = std::string(batch::SectionFolder(line.section)) + "/" + line.file;
      for (const char* extension : batch::SectionExtensions(line.section)) {
        const std::string path = folder_ + "/" + stem + extension;
        if (!platform::DosFileExists(path)) continue;
        source.path = path;
        source.shown = stem + extension;
        break;
      }
      if (source.path.empty()) {
        // A missing file is an error unless the line names no file and its name is a marker name;
        // in that case the line becomes an empty marker lump.
        if (line.namedFile || !batch::IsMarkerName(line.name)) {
          std::string tried;
          for (const char* extension : batch::SectionExtensions(line.section))
            tried += (tried.empty() ? stem : std::string(" or ")) + extension;
          return LineFault(line.line, "no file " + tried + " for " + batch::EncodeLumpName(line.name));
        }
        source.marker = true;
      }
      sources_.push_back(std::move(source));
    }
    return true;
  }

  bool CheckTwice() {
    std::map<std::string, int> firstLine;
    for (const Source& source : sources_) {
      if (source.path.empty()) continue;
      // The key is the resolved path in lower case, so two lines that reach one file through
      // different spellings are reported with both line numbers.
      auto [known, fresh] = firstLine.emplace(Lower(platform::ResolveDosName(source.path)), source.line.line);
      if (!fresh)
        return LineFault(source.line.line, batch::EncodeLumpName(source.line.name) + " is listed twice (" +
                                               source.shown + ", first on line " + std::to_string(known->second) +
                                               ")");
    }
    return true;
  }

  bool ReadSource(const Source& source, std::vector<uint8_t>& bytes) {
    if (platform::ReadWholeFile(source.path, bytes)) return true;
    return LineFault(source.line.line, "cannot read " + source.shown);
  }

  // The texture resources composed from their text, PNAMES with them.
  bool ComposeTextures() {
    // The first source named PNAMES outside the texture sections is the folder's patch list.
    // Texture resources are collected in file order.
    const Source* pnames = nullptr;
    std::vector<size_t> textures;
    for (size_t i = 0; i < sources_.size(); ++i) {
      const Source& source = sources_[i];
      if (source.path.empty()) continue;
      if (source.line.section == FolderSection::kTexture1 || source.line.section == FolderSection::kTexture2)
        textures.push_back(i);
      else if (source.line.name == "PNAMES" && pnames == nullptr)
        pnames = &source;
    }
    // With no texture resource nothing is composed, and a listed PNAMES is written from its file
    // unchanged.
    if (textures.empty()) return true;
    const Iwad& iwad = TheIwad();
    PatchList list;
    std::vector<uint8_t> base;
    // The base list is chosen in this order: the PNAMES line of wadinfo.txt, the pnames.lmp that
    // -x keeps, the IWAD's PNAMES, and then an empty list. A faulty folder list stops the build,
    // while a faulty IWAD list falls through to the empty list without a message.
    if (pnames != nullptr) {
      if (!ReadSource(*pnames, base)) return false;
      if (!list.Start(base.data(), base.size()))
        return LineFault(pnames->line.line, pnames->shown + " is no PNAMES resource: it holds fewer names than it counts");
    } else if (const std::string sidecar = folder_ + "/" + batch::kPatchNamesFile; platform::DosFileExists(sidecar)) {
      // The WAD's own PNAMES, kept by -x.
      if (!platform::ReadWholeFile(sidecar, base) || !list.Start(base.data(), base.size()))
      {
        Pc().ConsolePrintf("\360 %s is no PNAMES resource: it holds fewer names than it counts.\n", sidecar.c_str());
        return false;
      }
    } else if (!iwad.pnames.empty() && list.Start(iwad.pnames.data(), iwad.pnames.size())) {
      // The IWAD's, as deutex numbers the patches of its folders.
    } else {
      list.Start(nullptr, 0);
    }
    std::set<std::string> listed;
    // Every name that wadinfo.txt lists counts as a known patch, whatever its section.
    for (const Source& source : sources_) listed.insert(source.line.name);

    for (size_t i : textures) {
      const Source& source = sources_[i];
      std::vector<uint8_t> bytes;
      if (!ReadSource(source, bytes)) return false;
      std::vector<TextureDefinition> definitions;
      TextFault fault;
      if (!ParseTextureText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), definitions,
                            fault))
        return FileFault(source.path, fault.line, fault.message);
      // A patch must be a listed lump, a name already in the patch list, or a directory name of
      // the IWAD; otherwise the texture file and the patch's line are reported.
      for (const TextureDefinition& texture : definitions)
        for (const TexturePatchLine& patch : texture.patches)
          if (!listed.count(patch.name) && !list.Contains(patch.name) && !iwad.names.count(patch.name))
            return FileFault(source.path, patch.line,
                             "texture " + texture.name + " names the unknown patch " + patch.name +
                                 " (neither in wadinfo.txt, PNAMES nor an IWAD here)");
      // The composed bytes are keyed by source index; AddSource writes them in place of the text
      // file's bytes.
      if (!ComposeTextureResource(definitions, list, composed_[i]))
        return FileFault(source.path, definitions.empty() ? 0 : definitions.back().line,
                         "more than 65,536 patch names, or a texture of more than 65,535 patches");
    }
    // A single PatchList grows across every texture file, so all texture resources number their
    // patches by the one PNAMES that results.
    pnamesBytes_ = list.Resource();
    if (pnames != nullptr) {
      // pnames points into sources_, so its distance from data() is its index, and the listed
      // PNAMES line writes the composed list.
      composed_[static_cast<size_t>(pnames - sources_.data())] = pnamesBytes_;
    } else {
      // With no PNAMES line, Write adds the list right after the last texture resource.
      impliedPnamesAfter_ = textures.back();
    }
    return true;
  }

  // Takes the folder's first PLAYPAL of at least 768 bytes, else the IWAD's PLAYPAL, else the
  // built-in palette picked by the palette-choice setting.
  Palette8 PicturePalette() {
    for (const Source& source : sources_) {
      if (source.line.name != "PLAYPAL" || source.path.empty()) continue;
      std::vector<uint8_t> bytes;
      if (platform::ReadWholeFile(source.path, bytes) && bytes.size() >= 768) {
        Palette8 palette;
        std::copy(bytes.begin(), bytes.begin() + 768, palette.begin());
        return palette;
      }
      // Only the first PLAYPAL line is tried; one that is too short or unreadable ends the search.
      break;
    }
    if (TheIwad().palette) return *TheIwad().palette;
    return BuiltInPalette(Settings[kPaletteChoice]);
  }

  // Where the namespace markers go that the build adds: before the first
  // and behind the last line of the section, unless wadinfo.txt lists a
  // start marker of its own there.
  void PlanMarkers() {
    for (const batch::Namespace& space : batch::Namespaces()) {
      bool own = false;
      // first stays SIZE_MAX when the section has no lines, and then no markers are planned for
      // it.
      size_t first = SIZE_MAX, last = 0;
      for (size_t i = 0; i < sources_.size(); ++i) {
        const Source& source = sources_[i];
        if (source.line.section != space.section) continue;
        own = own || (source.marker && batch::IsStartOf(space, source.line.name));
        first = std::min(first, i);
        last = i;
      }
      if (own || first == SIZE_MAX) continue;
      // Example: patch sources at indices 4 to 9 with no start marker of their own get PP_START
      // before source 4 and PP_END after source 9.
      startsBefore_.emplace(first, space.defaultStart);
      endsAfter_.emplace(last, space.defaultEnd);
    }
  }

  bool Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (writer_->Add(name.c_str(), bytes.data(), bytes.size())) return true;
    // writeFailed_ tells Write that the failure came from the output file, not from content whose
    // fault has already been printed.
    writeFailed_ = true;
    return false;
  }

  bool AddPicture(const Source& source) {
    const bool flat = source.line.section == FolderSection::kFlats;
    PngFacts facts;
    // Pixels are mapped to palette_, which Write sets before the first source is added.
    if (ReadPngImage(source.path.c_str(), png_, palette_.data(), !flat, facts) != 0)
      return LineFault(source.line.line, source.shown + " is no PNG that can be read");
    const int width = png_.width, height = png_.height;
    // A flat is written as raw pixels, with no picture header and no offsets.
    if (flat) return Add(source.line.name, png_.pixels);
    int16_t left = 0, top = 0;
    batch::DefaultOffsets(source.line.section, width, height, left, top);
    // The wadinfo.txt offsets come first, then the PNG's own offsets, then the section's default.
    if (source.line.hasOffsets) {
      left = source.line.left;
      top = source.line.top;
    } else if (facts.hasOffsets) {
      left = facts.left;
      top = facts.top;
    }
    return Add(source.line.name, EncodePicture(RowsOf(png_), width, height, left, top, kDeutexLongestPost));
  }

  bool AddSound(const Source& source, std::vector<uint8_t>& bytes) {
    // The last four characters are the extension; every extension that Resolve accepts is four
    // characters long.
    const std::string extension = Lower(source.path.substr(source.path.size() - 4));
    if (extension == ".txt") {
      std::vector<uint8_t> tones;
      int faultLine = 0;
      if (!sound::ParseSpeakerText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), tones,
                                   faultLine))
        return FileFault(source.path, faultLine, "not a tone from 0 to 255, or more than 65,535 tones");
      return Add(source.line.name, sound::EncodeSpeakerLump(tones));
    }
    sound::Sound decoded;
    const bool read = extension == ".wav" ? sound::DecodeWav(bytes.data(), bytes.size(), decoded)
                                          : sound::DecodeVoc(bytes.data(), bytes.size(), decoded);
    // The rate is stored in 16 bits in the lump, so a rate above 65,535 is refused.
    if (!read || decoded.rate > UINT16_MAX)
      return LineFault(source.line.line, source.shown + " is no sound that can be read (8- or 16-bit PCM)");
    return Add(source.line.name, sound::EncodeSoundLump(static_cast<uint16_t>(decoded.rate), decoded.samples.data(),
                                                        decoded.samples.size()));
  }

  bool AddLevel(const Source& source, const std::vector<uint8_t>& bytes) {
    std::vector<WadLump> lumps;
    if (!ParseSmallWad(bytes, lumps)) return LineFault(source.line.line, source.shown + " is no WAD whose lumps lie inside it");
    for (size_t k = 0; k < lumps.size(); ++k) {
      // The level takes the name wadinfo.txt gives it.
      const std::string& name = k == 0 ? source.line.name : lumps[k].name;
      // Each lump is written straight from the file's bytes; ParseSmallWad has checked that each
      // one lies inside them.
      if (!writer_->Add(name.c_str(), bytes.data() + lumps[k].offset, lumps[k].size)) {
        writeFailed_ = true;
        return false;
      }
    }
    return true;
  }

  bool AddSource(size_t i) {
    const Source& source = sources_[i];
    const std::string& name = source.line.name;
    if (source.line.repeat) {
      if (writer_->AddSameAsLast(name.c_str())) return true;
      writeFailed_ = true;
      return false;
    }
    if (source.marker) return Add(name, {});
    // Composed texture and PNAMES bytes take the place of the source file's own bytes.
    if (auto composed = composed_.find(i); composed != composed_.end()) return Add(name, composed->second);
    switch (source.line.section) {
      case FolderSection::kGraphics:
      case FolderSection::kSprites:
      case FolderSection::kPatches:
      case FolderSection::kFlats: return AddPicture(source);
      default: break;
    }
    // bytes_ is one buffer reused for every source that is read whole.
    if (!ReadSource(source, bytes_)) return false;
    if (source.line.section == FolderSection::kSounds) return AddSound(source, bytes_);
    if (source.line.section == FolderSection::kLevels) return AddLevel(source, bytes_);
    return Add(name, bytes_);
  }

  bool Write() {
    palette_ = PicturePalette();
    PlanMarkers();
    // The WAD goes to the temporary file, which every failure below discards, so no partial output
    // is left behind.
    std::unique_ptr<DosFile> file = batch::CreateTempOutput();
    if (!file) {
      Pc().ConsoleWrite("\360 Can't open output file.\n");
      return false;
    }
    PwadWriter writer(*file);
    writer_ = &writer;
    bool built = true;
    {
      batch::ProgressLine progress("Writing", sources_.size());
      // For each source: its planned start marker, the source itself, its planned end marker, and
      // then the implied PNAMES if it follows this source. After the first failure no further lump
      // is added and the loop stops.
      for (size_t i = 0; i < sources_.size() && built; ++i) {
        progress.Show(i + 1);
        if (auto start = startsBefore_.find(i); start != startsBefore_.end()) built = Add(start->second, {});
        built = built && AddSource(i);
        if (auto end = endsAfter_.find(i); end != endsAfter_.end()) built = built && Add(end->second, {});
        if (i == impliedPnamesAfter_) built = built && Add("PNAMES", pnamesBytes_);
      }
    }
    // Finish runs only when every lump was added; if it fails, that counts as a write error.
    if (built && !writer.Finish()) built = false, writeFailed_ = true;
    const size_t count = writer.count();
    // The writer is local and ends with this call, so the member pointer is cleared before it
    // would dangle.
    writer_ = nullptr;
    if (!built) {
      // Without writeFailed_, the fault lay in the content and its message has already been
      // printed.
      if (writeFailed_) Pc().ConsoleWrite("\360 Error writing output file.\n");
      batch::DiscardTempOutput(file);
      return false;
    }
    const bool closed = file->Close();
    file.reset();
    // The file is closed before it takes the output's name; if either step fails, the temporary
    // file is deleted.
    if (!closed || !platform::DosReplace(platform::kTempFileName, output_)) {
      platform::DosDelete(platform::kTempFileName);
      Pc().ConsoleWrite("\360 Error writing output file.\n");
      return false;
    }
    Pc().ConsolePrintf("\360 Done. %zu resources written to %s.\n", count, output_.c_str());
    return true;
  }

  std::string wadinfoName_, output_, folder_;
  std::vector<Source> sources_;
  std::map<size_t, std::vector<uint8_t>> composed_;  // texture resources and PNAMES by line
  std::vector<uint8_t> pnamesBytes_;
  // SIZE_MAX matches no source index, so no PNAMES is added unless ComposeTextures sets this.
  size_t impliedPnamesAfter_ = SIZE_MAX;
  Iwad iwad_;
  bool iwadRead_ = false;
  Palette8 palette_{};
  // Added markers, keyed by the index of the source they precede or follow.
  std::map<size_t, const char*> startsBefore_, endsAfter_;
  PwadWriter* writer_ = nullptr;
  bool writeFailed_ = false;
  IndexedBitmap png_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

bool BuildWadFromFolder(const std::string& wadinfo, const std::string& output) {
  return Builder(wadinfo, output).Run();
}

}  // namespace zeb
