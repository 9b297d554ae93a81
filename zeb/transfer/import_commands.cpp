// F5 to F9: a user's file as the resource under the cursor, into the open
// WAD, into a PWAD or, converted to the game's format, into a RAW file.
#include <algorithm>
#include <string>
#include <vector>

#include "zeb/browser/classify.h"
#include "zeb/browser/list_movement.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/image/bitmap_to_picture.h"
#include "zeb/image/image_readers.h"
#include "zeb/image/picture_bitmap.h"
#include "zeb/sound/sound_files.h"
#include "zeb/texture/resource_output.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/music_transfer.h"
#include "zeb/transfer/png_infile.h"
#include "zeb/transfer/pwad_batch_writer.h"
#include "zeb/transfer/transfer_dialogs.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"
#include "zeb/view/picture_format.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;
constexpr int16_t kErrorReading = 2, kErrorWriting = 3, kCannotImport = 7;
constexpr int kF7 = 65, kF8 = 66;
const char kTempName[] = "ZEB.TMP";

enum class Content { kPicture, kSound, kRaw };
enum class Target { kIwad, kPwad, kRaw };

// The letter after the first "." that is followed by one of the two given
// letters (either case), or 0.
char ReaderLetter(const char* name, char a, char b) {
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != '.') continue;
    const char next = static_cast<char>(c[1] | 0x20);
    if (next == a || next == b) return next;
  }
  return 0;
}

void Fail(int16_t message) {
  SettlePwadBatch();
  RedrawDirectory();
  ShowMessage(message);
}

// The picture sizes and offsets the user confirms; false after ESC. Offsets
// that the file carries stay the proposal whatever the sizes.
bool AskPictureNumbers(Target target, int16_t& sizeX, int16_t& sizeY, int16_t& offsetX, int16_t& offsetY,
                       bool offsetsFromFile) {
  const bool marked = MarkedCount > 0;
  // Only the PWAD import asks for the sizes in a batch as well.
  if (target == Target::kPwad || !marked) {
    if (!AskNumber(39, 12, sizeX) || !AskNumber(61, 12, sizeY)) return false;
  }
  // Pictures are at most 4096 a side, as the PNG import takes them.
  sizeX = std::clamp<int16_t>(sizeX, 1, kMaxPictureSide);
  sizeY = std::clamp<int16_t>(sizeY, 1, kMaxPictureSide);
  if (!offsetsFromFile && PictureXOffset > 0 && PictureYOffset > 0) {
    offsetX = static_cast<int16_t>(sizeX / 2 - 1);
    offsetY = static_cast<int16_t>(sizeY - 5);
    ShowNumber(39, 13, offsetX);
    ShowNumber(61, 13, offsetY);
  }
  if (!marked && (!AskNumber(39, 13, offsetX) || !AskNumber(61, 13, offsetY))) return false;
  return true;
}

// Builds "ZEB.TMP" from the picture file named by FirstFieldText (a PNG is
// already read), the whole file at its own size; the message to show when
// that fails, or 0.
int16_t BuildPicture(int16_t sizeX, int16_t sizeY, int16_t offsetX, int16_t offsetY, const PngInfile& png) {
  SetField(SelectedFileName, FirstFieldText);
  const char reader = png.state == PngInfile::State::kRead ? 'n' : ReaderLetter(SelectedFileName, 'g', 'p');
  if (reader == 0) return kErrorReading;
  IndexedBitmap read;
  const int result = reader == 'n' ? 0 : reader == 'g' ? ReadGifImage(SelectedFileName, read)
                                                       : ReadPcxImage(SelectedFileName, read);
  if (result < 0) return kErrorReading;
  // What the file does not cover is transparent.
  const PixelRows rows = RowsOf(reader == 'n' ? png.bitmap : read);
  const std::vector<uint8_t> lump =
      GraphicKind == 2 ? EncodeFlat(rows) : EncodePicture(rows, sizeX, sizeY, offsetX, offsetY);
  return WritePictureFile(kTempName, lump) ? 0 : kErrorWriting;
}

// Builds "ZEB.TMP" from the sound file named by FirstFieldText; the message
// to show when that fails, or 0.
int16_t BuildSound() {
  const char reader = ReaderLetter(FirstFieldText, 'w', 'v');
  sound::Sound sound;
  const size_t count = reader == 'w' ? ReadWavFile(sound) : reader == 'v' ? ReadVocFile(sound) : 0;
  if (count == 0) return kErrorReading;
  return WriteSoundLump(sound) ? 0 : kErrorWriting;
}

std::string Title(Content content, Target target) {
  static const char* const kTargets[3] = {" > IWAD", " > PWAD", " > RAW"};
  const char* formats = content == Content::kPicture ? GraphicFormatsTitle()
                        : content == Content::kSound ? "WAV/VOC"
                                                     : "RAW";
  return formats + std::string(kTargets[static_cast<int>(target)]);
}

// The dialog box with the file names and, for a picture, its numbers.
void DrawImportDialog(Content content, Target target, bool picture, int16_t sizeX, int16_t sizeY, int16_t offsetX,
                      int16_t offsetY) {
  const std::string fields = LabelLine("Infile:", target == Target::kIwad ? "" : "Outfile:");
  if (picture)
    DrawTransferBox(10, Title(content, target).c_str(),
                    {fields.c_str(), LabelLine("Size X:", "Size Y:").c_str(), LabelLine("X-Offset:", "Y-Offset:").c_str()});
  else
    DrawTransferBox(10, Title(content, target).c_str(), {fields.c_str()});
  if (target != Target::kIwad) PutText(61, 11, kMagenta, kBlack, SecondFieldText);
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  if (picture) {
    ShowNumber(39, 12, sizeX);
    ShowNumber(61, 12, sizeY);
    ShowNumber(39, 13, offsetX);
    ShowNumber(61, 13, offsetY);
  }
}

void RunImport(Content content, Target target) {
  CurrentEntry = CurrentIndex();
  const bool picture = content == Content::kPicture && GraphicKind == 1;
  // The size prompts wait for the user: meanwhile the PWAD of a batch is
  // complete on disk.
  if (picture) SettlePwadBatch();
  if (content == Content::kPicture && GraphicKind == 2) {
    PictureXOffset = std::max<int16_t>(PictureXOffset, 0);
    PictureYOffset = std::max<int16_t>(PictureYOffset, 0);
  }
  int16_t sizeX = PictureSizeX, sizeY = PictureSizeY, offsetX = PictureXOffset, offsetY = PictureYOffset;

  const char* extension = content == Content::kPicture ? GraphicExtension()
                          : content == Content::kSound ? SoundExtension()
                                                       : ".RAW";
  // Sounds keep their names as they are, only made plain file names.
  const bool vileRule = content != Content::kSound;
  std::string outfile;
  if (target == Target::kPwad) outfile = ProposedPwadName(CurrentEntry, vileRule);
  if (target == Target::kRaw) outfile = ProposedFileName(CurrentEntry, ".RAW", vileRule);
  SetField(SecondFieldText, outfile);
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, extension, vileRule));
  DrawImportDialog(content, target, picture, sizeX, sizeY, offsetX, offsetY);
  if (MarkedCount == 0 && (EditFirstField(39, 11, kMagenta, kBlack) < 0 ||
                           (target != Target::kIwad && EditSecondField(61, 11, kMagenta, kBlack) < 0))) {
    RedrawDirectory();
    return;
  }
  // The number prompts edit through the first field.
  const std::string infile = FirstFieldText;
  const PngInfile png = content == Content::kPicture ? ReadPngInfile(infile.c_str()) : PngInfile{};
  if (png.state == PngInfile::State::kUnreadable) return Fail(kErrorReading);
  if (const std::vector<std::string> notes = PngNotes(png, infile.c_str(), picture); !notes.empty()) {
    // The user reads them before the proposals, then gets the dialog back.
    SettlePwadBatch();
    ShowMessageLines(notes);
    DrawImportDialog(content, target, picture, sizeX, sizeY, offsetX, offsetY);
  }
  if (picture && png.state == PngInfile::State::kRead) ProposePngNumbers(png, sizeX, sizeY, offsetX, offsetY);
  if (picture && !AskPictureNumbers(target, sizeX, sizeY, offsetX, offsetY, png.facts.hasOffsets)) {
    RedrawDirectory();
    return;
  }
  SetField(FirstFieldText, infile);
  if (target == Target::kPwad) LastOutfileName = SecondFieldText;
  // The RAW file replaces its output whole: never the open WAD.
  if (target == Target::kRaw && IsOpenWad(SecondFieldText)) return Fail(kErrorWriting);

  if (content == Content::kPicture) {
    if (int16_t message = BuildPicture(sizeX, sizeY, offsetX, offsetY, png)) return Fail(message);
  } else if (content == Content::kSound) {
    if (int16_t message = BuildSound()) return Fail(message);
  }
  if (content != Content::kRaw) SetField(FirstFieldText, kTempName);

  if (target == Target::kIwad) {
    WriteResourceToIwad();
  } else if (target == Target::kPwad) {
    WriteResourceToPwad();
  } else if (!platform::DosReplace(kTempName, SecondFieldText)) {
    return Fail(kErrorWriting);
  }
  RedrawDirectory();
}

int importKey = 0;

void ImportByMarkedKey() { ImportByKind(importKey); }

}  // namespace

void ImportRawToIwad() { RunImport(Content::kRaw, Target::kIwad); }
void ImportRawToPwad() { RunImport(Content::kRaw, Target::kPwad); }

void ImportByKind(int key) {
  const Target target = key == kF7 ? Target::kIwad : key == kF8 ? Target::kPwad : Target::kRaw;
  if (GraphicKind != 0) {
    RunImport(Content::kPicture, target);
  } else if (SoundFlag != 0) {
    RunImport(Content::kSound, target);
  } else if (MusicFlag != 0) {
    // Music imports may ask and tell: the PWAD of a batch is complete first.
    SettlePwadBatch();
    ImportMusic(key);
  } else {
    SettlePwadBatch();
    ShowMessage(kCannotImport);
  }
}

void RunImportKey(int key) {
  if (MarkedCount == 0) {
    ImportByKind(key);
    return;
  }
  if (key == kF8 && Settings[kPutMarkedToOnePwad] == 2 && AskOnePwadName() < 0) {
    RedrawDirectory();
    return;
  }
  importKey = key;
  const SavedPosition saved = SavedPosition::Take();
  RunForMarked(ImportByMarkedKey);
  saved.Restore();
  DrawDirectoryList();
}

}  // namespace zeb
