// F2, F3 and F4: a resource as a RAW file, as a GIF/PCX picture or WAV/VOC
// sound (a speaker sound as the WAV of what it plays), or into a PWAD; and
// the batch rule over the marked resources.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zeb/browser/browser.h"
#include "zeb/browser/classify.h"
#include "zeb/browser/list_movement.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/image/image_export.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/sound/sound_files.h"
#include "zeb/texture/resource_output.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/pwad_batch_writer.h"
#include "zeb/transfer/transfer_dialogs.h"
#include "zeb/transfer/wad_read_ahead.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;
constexpr int16_t kErrorReading = 2, kErrorWriting = 3;

const WadDirEntry& Current() { return ResourceDirectory[static_cast<size_t>(CurrentEntry)]; }

LumpSource CurrentLump() {
  return LumpSource::FromFile(*OpenWad, Current().offset, std::max<int32_t>(Current().size, 0));
}

// An export named as the open WAD would cut it to nothing before reading
// from it: refused with "Error writing file!".
bool RefusedAsOpenWad() {
  if (!IsOpenWad(FirstFieldText)) return false;
  RedrawDirectory();
  ShowMessage(kErrorWriting);
  return true;
}

// The current picture (or flat) as a bitmap of its size, PictureSizeX x
// PictureSizeY (a flat 64 x 64), 247 where it is transparent; read through
// the batch's read-ahead.
IndexedBitmap CurrentPictureBitmap() {
  std::vector<uint8_t> lump;
  const int32_t offset = Current().offset;
  if (OpenWad && offset >= 0) {
    int64_t size = WadLumpSizeAt(offset);
    const int64_t rest = WadLength() - offset;
    if (size > rest) size = rest > 0 ? rest : 0;
    lump.resize(static_cast<size_t>(size));
    lump.resize(ReadWad(offset, lump.size(), lump.data()));
  }
  const int32_t got = static_cast<int32_t>(lump.size());
  if (GraphicKind == 2) return FlatToBitmap(lump.data(), got);
  IndexedBitmap bitmap = PictureToBitmap(lump.data(), got, PictureSizeX, PictureSizeY);
  // A picture too short for its header draws nothing.
  if (bitmap.width == 0) bitmap = IndexedBitmap(PictureSizeX, PictureSizeY, kTransparentIndex);
  return bitmap;
}

}  // namespace

void RunForMarked(void (*command)()) {
  const SavedPosition saved = SavedPosition::Take();
  {
    // Also when the program ends from inside a command.
    struct Running {
      bool before = BatchRunning;
      Running() { BatchRunning = true; }
      ~Running() { BatchRunning = before; }
    } running;
    WadReadAhead readAhead;
    PwadBatch pwads;
    for (int i = 0; i < EntryCount; ++i) {
      if (ResourceDirectory[static_cast<size_t>(i)].mark != 1) continue;
      PositionOnEntry(i);
      DrawDirectoryList();
      command();
    }
    pwads.End();
  }
  saved.Restore();
  CurrentEntry = CurrentIndex();
  // The screen as the last command would have left it.
  DrawDirectoryScreen();
  DrawDirectoryList();
}

void ExportRaw() {
  DrawTransferBox(11, "Export RAW", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, ".RAW"));
  PutText(39, 12, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && EditFirstField(39, 12, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  if (RefusedAsOpenWad()) return;
  auto file = DosFile::Open(FirstFieldText, "wb+");
  if (!file) {
    ShowMessage(kErrorWriting);
    return;
  }
  StoreResult result = CopyLump(CurrentLump(), *file, 0);
  if (!file->Close() && result == StoreResult::kDone) result = StoreResult::kWriteError;
  // A part of the resource must not pass for the whole.
  if (result != StoreResult::kDone) platform::DosDelete(FirstFieldText);
  RedrawDirectory();
  if (result != StoreResult::kDone) ShowMessage(result == StoreResult::kReadError ? kErrorReading : kErrorWriting);
}

void ExportImage() {
  if (GraphicKind == 2) PictureXOffset = PictureYOffset = 0;
  DrawTransferBox(10, (std::string("Export ") + GraphicFormatsTitle()).c_str(),
                  {LabelLine("Outfile:", "").c_str(), LabelLine("Size X:", "Size Y:").c_str(),
                   LabelLine("X-Offset:", "Y-Offset:").c_str()});
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, GraphicExtension()));
  ShowNumber(39, 12, PictureSizeX);
  ShowNumber(39, 13, PictureXOffset);
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  ShowNumber(61, 12, PictureSizeY);
  ShowNumber(61, 13, PictureYOffset);
  if (MarkedCount == 0 && EditFirstField(39, 11, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  if (RefusedAsOpenWad()) return;
  const IndexedBitmap bitmap = CurrentPictureBitmap();
  const bool written =
      WriteImage(FirstFieldText, {RowsOf(bitmap), PictureSizeX, PictureSizeY, GraphicKind == 1, PictureXOffset,
                                  PictureYOffset});
  RedrawDirectory();
  if (!written) ShowMessage(kErrorWriting);
}

void ExportSound() {
  DrawTransferBox(11, "Export WAV/VOC", {LabelLine("Outfile:", "").c_str()});
  // The sound keeps its name as it is, only made a plain file name.
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, SoundExtension(), false));
  PutText(39, 12, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && EditFirstField(39, 12, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  if (RefusedAsOpenWad()) return;
  WriteSoundFile();
  RedrawDirectory();
}

void ExportSpeakerSound() {
  DrawTransferBox(11, "Export WAV", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, ".WAV", false));
  PutText(39, 12, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && EditFirstField(39, 12, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  if (RefusedAsOpenWad()) return;
  WriteSpeakerSoundFile();
  RedrawDirectory();
}

void ExportToPwad() {
  DrawTransferBox(10, "Export >PWAD", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText, ProposedPwadName(CurrentEntry));
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && EditFirstField(39, 11, kMagenta, kBlack) < 0) return;
  LastOutfileName = FirstFieldText;
  const StoreResult result = PutLumpIntoPwad(FirstFieldText, Current().name, CurrentLump());
  if (result != StoreResult::kDone) {
    RedrawDirectory();
    ShowMessage(result == StoreResult::kReadError ? kErrorReading : kErrorWriting);
  }
}

int16_t AskOnePwadName() {
  DrawTransferBox(10, "Saving into ONE PWad", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText, LastOutfileName);
  // A name used before keeps its extension: only the prefix rule applies.
  ApplyVileRule(FirstFieldText);
  PutText(39, 11, kMagenta, kBlack, LastOutfileName.c_str());
  if (EditFirstField(39, 11, kMagenta, kBlack) < 0) return -1;
  std::string name = FirstFieldText;
  if (name.find('.') == std::string::npos) name += ".WAD";
  SetField(OnePwadName, name);
  LastOutfileName = OnePwadName;
  return 1;
}

}  // namespace zeb
