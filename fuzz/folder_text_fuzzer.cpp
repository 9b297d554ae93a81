// The text readers of a WAD's folder on arbitrary text. The first byte
// chooses: 0 wadinfo.txt, 1 a texture text, 2 a PC speaker sound's text.
// What is read is written again and read back, which must give the same:
// wadinfo lines their names, files and offsets, textures their resource's
// bytes, sounds their tones.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "zeb/folder/wadinfo.h"
#include "zeb/sound/speaker_text.h"
#include "zeb/texture/texture_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A text the reader refuses must name a fault line from 1 up and a message; a text it takes has
// each line written again and read back on its own, which must give exactly one line with the same
// section, name, file, repeat and offsets.
void Wadinfo(std::string_view text) {
  std::vector<zeb::batch::WadinfoLine> lines;
  zeb::batch::WadinfoFault fault;
  if (!zeb::batch::ParseWadinfo(text, lines, fault)) {
    Check(fault.line >= 1 && !fault.message.empty());
    return;
  }
  for (const zeb::batch::WadinfoLine& line : lines) {
    // Each line goes under a header of its own section, so that read alone it falls in that same
    // section.
    const std::string again = std::string("[") + zeb::batch::SectionName(line.section) + "]\n" +
                              zeb::batch::FormatWadinfoLine(line);
    std::vector<zeb::batch::WadinfoLine> read;
    Check(zeb::batch::ParseWadinfo(again, read, fault) && read.size() == 1);
    const zeb::batch::WadinfoLine& back = read[0];
    Check(back.section == line.section && back.name == line.name && back.file == line.file &&
          back.repeat == line.repeat && back.hasOffsets == line.hasOffsets && back.left == line.left &&
          back.top == line.top);
  }
}

// A text that fails to parse or compose ends the run; after that, every step must succeed. Patch
// names come from the list the first compose fills, and the second compose must give the same
// bytes.
void Textures(std::string_view text) {
  std::vector<zeb::TextureDefinition> textures;
  zeb::TextFault fault;
  if (!zeb::ParseTextureText(text, textures, fault)) return;
  zeb::PatchList list;
  // Started with no names, so the list holds only the patches these textures use.
  list.Start(nullptr, 0);
  std::vector<uint8_t> resource;
  if (!zeb::ComposeTextureResource(textures, list, resource)) return;
  const std::vector<uint8_t> pnames = list.Resource();
  std::vector<std::string> names;
  Check(zeb::ParsePatchNames(pnames.data(), pnames.size(), names));
  std::string again;
  Check(zeb::TextureResourceToText(resource.data(), resource.size(), names, again));
  std::vector<zeb::TextureDefinition> read;
  Check(zeb::ParseTextureText(again, read, fault));
  zeb::PatchList second;
  // Started from the first list's PNAMES, so each patch gets the number it had the first time.
  second.Start(pnames.data(), pnames.size());
  std::vector<uint8_t> composed;
  Check(zeb::ComposeTextureResource(read, second, composed) && composed == resource);
}

void Speaker(std::string_view text) {
  std::vector<uint8_t> tones;
  int faultLine = 0;
  if (!zeb::sound::ParseSpeakerText(text, tones, faultLine)) return;
  std::vector<uint8_t> again;
  Check(zeb::sound::ParseSpeakerText(zeb::sound::SpeakerTonesToText(tones), again, faultLine) && again == tones);
}

}  // namespace

// The first byte picks the reader modulo 3, so 4 picks the textures; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: Wadinfo(text); break;
    case 1: Textures(text); break;
    default: Speaker(text); break;
  }
  return 0;
}
