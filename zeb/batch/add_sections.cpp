// -as and -af: a PWAD is rebuilt in "ZEB.TMP" with the IWAD's whole sprite
// or flat section, its own resources of the same names taking the place of
// the IWAD's.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "zeb/batch/batch.h"
#include "zeb/batch/batch_files.h"
#include "zeb/core/run.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"

namespace zeb {

namespace {

using batch::AppendRecord;
using platform::Pc;

struct SectionTexts {
  const char* start;
  const char* end;
  const char* notFound;
  const char* firstPhase;
  const char* sectionPhase;
};

constexpr SectionTexts kSprites = {"S_START", "S_END", "\360 Can't find start/end of Sprites.\n",
                                   "\360 Writing non-sprite resources...\n",
                                   "\360 Writing old sprite resources...\n"};
constexpr SectionTexts kFlats = {"F_START", "F_END", "\360 Can't find start/end of Flats.\n",
                                 "\360 Writing non-flat resources...\n", "\360 Writing flat resources...\n"};

[[noreturn]] void Stop(const char* message) {
  Pc().ConsoleWrite(message);
  TerminateFailed(kExitFailed);
}

// The output being built, with the files its data comes from.
class Builder {
 public:
  explicit Builder(std::unique_ptr<DosFile> file) : file_(std::move(file)), output_(*file_) {}

  void CopyFromIwad(WadDirEntry& entry) { Copy(iwad_, entry); }
  void CopyFromPwad(WadDirEntry& entry) { Copy(pwad_, entry); }
  void Write(const void* bytes, size_t size) {
    if (!output_.Write(bytes, size)) Fail();
  }
  int64_t position() const { return output_.position(); }

  // Puts the count and directory offset into the header and closes the
  // output; only a file that was written completely is kept.
  void Finish(int32_t count, int32_t directoryOffset) {
    if (!output_.Flush() || !file_->Seek(4) || !file_->WriteI32(count) || !file_->WriteI32(directoryOffset)) Fail();
    bool closed = file_->Close();
    file_.reset();
    if (!closed) {
      platform::DosDelete(platform::kTempFileName);
      Stop("\360 Error writing output file.\n");
    }
  }

 private:
  void Copy(DosFile& source, WadDirEntry& entry) {
    // A WAD's offsets are 32-bit: a larger output could not be addressed.
    if (position() + std::max<int32_t>(entry.size, 0) > INT32_MAX) Fail();
    if (!batch::CopyResource(source, entry, output_)) Fail();
  }
  [[noreturn]] void Fail() {
    batch::DiscardTempOutput(file_);
    Stop("\360 Error writing output file.\n");
  }

  std::unique_ptr<DosFile> file_;
  batch::OutputFile output_;
  DosFile& iwad_ = *OpenWad;
  DosFile& pwad_ = *AuxFile;
};

// The common first part: both directories, the section, the output with its
// header, and the PWAD's resources that replace nothing of the section.
// matches[i - first] lists the PWAD entries that replace IWAD entry i.
struct Section {
  int32_t first = 0, last = 0;
  batch::PwadDirectory pwad;
  std::vector<std::vector<int32_t>> matches;
};

std::unique_ptr<Builder> StartSection(const SectionTexts& texts, Section& section) {
  ReadWadDirectory();
  if (!batch::ReadPwadDirectory(section.pwad)) Stop("\360 Error reading input file.\n");
  if (!batch::FindSection(texts.start, texts.end, section.first, section.last)) Stop(texts.notFound);
  std::unique_ptr<DosFile> output = batch::CreateTempOutput();
  if (!output) Stop("\360 Can't open output file.\n");
  auto builder = std::make_unique<Builder>(std::move(output));
  const uint8_t header[12] = {'P', 'W', 'A', 'D'};
  builder->Write(header, sizeof header);

  Pc().ConsoleWrite(texts.firstPhase);
  auto sectionIndex = batch::FirstIndexByName(section.first, section.last);
  section.matches.assign(static_cast<size_t>(section.last - section.first), {});
  for (int32_t j = 0; j < section.pwad.count; ++j) {
    WadDirEntry& entry = SecondDirectory[j];
    auto hit = sectionIndex.find(batch::EntryName(entry));
    if (hit == sectionIndex.end()) {
      builder->CopyFromPwad(entry);
      continue;
    }
    entry.mark = 1;
    ResourceDirectory[hit->second].mark = 1;
    section.matches[hit->second - section.first].push_back(j);
  }
  return builder;
}

void AppendUnmarkedPwadRecords(const Section& section, std::vector<uint8_t>& records, int32_t& count) {
  for (int32_t j = 0; j < section.pwad.count; ++j) {
    if (SecondDirectory[j].mark) continue;
    AppendRecord(records, SecondDirectory[j]);
    ++count;
  }
}

// The common last part: the directory at the end, the header, the files
// closed.
void FinishSection(Builder& builder, const std::vector<uint8_t>& records, int32_t count) {
  int64_t directoryOffset = builder.position();
  builder.Write(records.data(), records.size());
  builder.Finish(count, static_cast<int32_t>(directoryOffset));
  AuxFile->Close();
  AuxFile.reset();
  OpenWad->Close();
  OpenWad.reset();
  char done[64];
  std::snprintf(done, sizeof done, "\360 Done. %d resources processed.\n", count);
  batch::DoneMessage = done;
}

}  // namespace

void AddSprites() {
  Section section;
  std::unique_ptr<Builder> builder = StartSection(kSprites, section);

  Pc().ConsoleWrite(kSprites.sectionPhase);
  for (int32_t i = section.first; i < section.last; ++i)
    if (!ResourceDirectory[i].mark) builder->CopyFromIwad(ResourceDirectory[i]);
  // The replacing sprites follow all old ones, in the PWAD's order.
  Pc().ConsoleWrite("\360 Writing new sprite resources...\n");
  for (int32_t j = 0; j < section.pwad.count; ++j)
    if (SecondDirectory[j].mark) builder->CopyFromPwad(SecondDirectory[j]);

  std::vector<uint8_t> records;
  int32_t count = 0;
  AppendUnmarkedPwadRecords(section, records, count);
  for (int32_t i = section.first; i < section.last; ++i) {
    if (ResourceDirectory[i].mark) continue;
    AppendRecord(records, ResourceDirectory[i]);
    ++count;
  }
  for (int32_t j = 0; j < section.pwad.count; ++j) {
    if (!SecondDirectory[j].mark) continue;
    AppendRecord(records, SecondDirectory[j]);
    ++count;
  }
  AppendRecord(records, ResourceDirectory[section.last]);
  ++count;
  FinishSection(*builder, records, count);
}

void AddFlats() {
  Section section;
  std::unique_ptr<Builder> builder = StartSection(kFlats, section);

  // The replacing flats take the place of the flat they replace.
  Pc().ConsoleWrite(kFlats.sectionPhase);
  for (int32_t i = section.first; i < section.last; ++i) {
    if (!ResourceDirectory[i].mark) {
      builder->CopyFromIwad(ResourceDirectory[i]);
      continue;
    }
    for (int32_t j : section.matches[i - section.first]) builder->CopyFromPwad(SecondDirectory[j]);
  }

  std::vector<uint8_t> records;
  int32_t count = 0;
  AppendUnmarkedPwadRecords(section, records, count);
  for (int32_t i = section.first; i <= section.last; ++i) {
    if (i == section.last || !ResourceDirectory[i].mark) {
      AppendRecord(records, ResourceDirectory[i]);
      ++count;
      continue;
    }
    for (int32_t j : section.matches[i - section.first]) {
      AppendRecord(records, SecondDirectory[j]);
      ++count;
    }
  }
  FinishSection(*builder, records, count);
}

}  // namespace zeb
