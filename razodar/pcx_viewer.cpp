#include "razodar/pcx_viewer.h"

#include <string>

#include "razodar/byte_reader.h"
#include "razodar/file_match.h"

namespace razodar {

namespace {

constexpr int kHeaderSize = 128;
constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 400;
constexpr int kPaletteMarker = 0x0C;

}  // namespace

int PcxViewer::ShowPcxFiles(int argc, const char* const* argv) {
  if (argc < 2) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "razodar";
    machine_.Print("\nUsage " + std::string(program) + " <pcx-file(s)>\n" +
                   "\t<pcx-file(s)> this may be the full filename of the pcx file, or\n"
                   "\t\twildcards such as *.pcx SAM*.pcx SAM???.pcx, etc.\n");
    return 1;
  }
  // Until a file brings its own palette: a grey ramp.
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3 / 4);
  for (const std::string& path : MatchingFiles(argv[1])) {
    const int error = LoadPcx(path.c_str(), palette);
    if (error != kPcxOk) {
      SetScreenMode(3, false);
      machine_.Print("Error " + std::to_string(error) + " reading '" + path + "'\n");
      return error;
    }
    LoadDac(palette);
    ShowDrawPage(1);
    machine_.WaitKey();
  }
  SetScreenMode(3, false);
  return 0;
}

int PcxViewer::LoadPcx(const char* fileName, uint8_t* palette) {
  ByteReader in(fileName);
  if (!in.IsOpen()) return kPcxCannotOpen;
  uint8_t header[kHeaderSize];
  if (in.Read(header, kHeaderSize) < kHeaderSize) return kPcxNoHeader;
  auto word = [&](int at) { return header[at] | header[at + 1] << 8; };
  // 16-bit arithmetic: xmax below xmin wraps to a width far above 320.
  const int width = static_cast<uint16_t>(word(8) - word(4) + 1);
  const int height = static_cast<uint16_t>(word(10) - word(6) + 1);
  if (header[0] != 0x0A || header[1] != 5 || header[2] != 1 || header[3] != 8 || header[65] != 1)
    return kPcxNot256Colours;
  if (width > kMaxWidth || height > kMaxHeight) return kPcxTooLarge;
  // Rows may carry filler bytes up to the bytes-per-line field (even row
  // lengths, as most writers make them). A field short of the width cannot
  // hold a row: such files are read with rows of exactly the width.
  const int bytesPerLine = word(66) > width ? word(66) : width;

  SetScreenMode(0x13, height > 200);
  SetDrawPage(1);
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < bytesPerLine) {
      int value = in.Next();
      if (value == ByteReader::kEnd) return kPcxEndsEarly;
      int count = 1;
      if (value >= 0xC0) {
        count = value & 0x3F;
        value = in.Next();
        if (value == ByteReader::kEnd) return kPcxEndsEarly;
      }
      // A run that goes past the row ends the row; nothing is drawn
      // beyond the picture's width.
      const int end = x + count < width ? x + count : width;
      for (int at = x; at < end; ++at) PutPlanarPixel(at, y, static_cast<uint8_t>(value));
      x += count;
    }
  }

  const int marker = in.Next();
  if (marker == ByteReader::kEnd) return kPcxNoTrailer;
  if (marker == kPaletteMarker) {
    uint8_t table[768];
    if (in.Read(table, sizeof table) < sizeof table) return kPcxEndsEarly;
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(table[i] / 4);
  }
  return kPcxOk;
}

void PcxViewer::SetScreenMode(uint8_t mode, bool tall) {
  machine_.BiosSetMode(mode);
  if (mode != 0x13) return;
  Vga& vga = machine_.vga;
  BlackenDac();
  vga.OutWord(kSequencerIndex, 0x0604);  // chain-4 off: the planes one by one
  vga.OutWord(kCrtcIndex, 0x0014);       // doubleword addressing off
  vga.OutWord(kCrtcIndex, 0xE317);       // byte addressing
  drawingPage_ = 0;
  if (tall) {
    screenHeight_ = 400;
    // One scan line per row instead of two.
    vga.OutByte(kCrtcIndex, 0x09);
    const uint8_t maxScanLine = vga.InByte(kCrtcData);
    vga.OutWord(kCrtcIndex, static_cast<uint16_t>((maxScanLine & 0xE0) << 8 | 0x09));
  } else {
    screenHeight_ = 200;
  }
  SetDrawPage(0);
}

void PcxViewer::ShowDrawPage(int page) {
  Vga& vga = machine_.vga;
  const uint16_t start = static_cast<uint16_t>(page == 1 ? screenHeight_ * kBytesPerPlaneRow : 0);
  while (vga.InByte(kInputStatus1) & 0x01) {
  }
  vga.OutWord(kCrtcIndex, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
  vga.OutWord(kCrtcIndex, static_cast<uint16_t>((start & 0x00FF) << 8 | 0x0D));
  while (!(vga.InByte(kInputStatus1) & 0x08)) {
  }
}

void PcxViewer::LoadDac(const uint8_t* table) {
  Vga& vga = machine_.vga;
  vga.OutByte(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) vga.OutByte(kDacData, table[i]);
}

void PcxViewer::BlackenDac() {
  Vga& vga = machine_.vga;
  vga.OutByte(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) vga.OutByte(kDacData, 0);
}

}  // namespace razodar
