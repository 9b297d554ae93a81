#include "zeb/platform/sound_card.h"

#include <cctype>
#include <cstring>

#include "zeb/platform/opl_device.h"
#include "zeb/platform/sb_mixer.h"
#include "zeb/platform/sound_blaster.h"

namespace zeb::platform {

SoundCardChoice ChooseSoundCard(const char* card, const char* blaster) {
  SoundCardChoice choice;
  if (card != nullptr) {
    if (std::strcmp(card, "sbpro") == 0)
      choice.kind = SoundCardKind::kSbPro;
    else if (std::strcmp(card, "adlib") == 0)
      choice.kind = SoundCardKind::kAdlib;
    else if (std::strcmp(card, "none") == 0)
      choice.kind = SoundCardKind::kNone;
  }
  if (blaster != nullptr) {
    // The card's setting as DOS programs read it: an upper-case A followed
    // by hexadecimal digits.
    for (const char* p = blaster; *p != '\0'; ++p) {
      if (*p != 'A' || !std::isxdigit(static_cast<unsigned char>(p[1]))) continue;
      unsigned value = 0;
      for (++p; std::isxdigit(static_cast<unsigned char>(*p)) && value <= 0xFFFF; ++p)
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*p))
                                                       ? *p - '0'
                                                       : std::toupper(static_cast<unsigned char>(*p)) - 'A' + 10);
      if (value <= 0xFFF0) choice.basePort = static_cast<uint16_t>(value);
      break;
    }
  }
  return choice;
}

SoundCard::SoundCard(const Board& board, SoundCardChoice choice) : choice_(choice) {
  const uint16_t base = choice.basePort;
  using Chips = std::vector<OplDevice::ChipFitting>;
  using Windows = std::vector<OplDevice::Window>;
  using Model = OplChip::Model;
  using Wiring = OplChip::Wiring;
  switch (choice.kind) {
    case SoundCardKind::kSb16:
      Add<SoundBlasterDsp>(board, base, 0x0405);
      // One OPL3, at the card's base and at the AdLib address.
      Add<OplDevice>(board, Chips{{Model::kOpl3, Wiring::kStereo}}, Windows{{base, 4, 1}, {0x388, 4, 1}});
      Add<SbMixer>(board, base);
      break;
    case SoundCardKind::kSbPro:
      Add<SoundBlasterDsp>(board, base, 0x0302);
      // Two OPL2s, the left one at the base and the right one at base + 2;
      // the AdLib address reaches both.
      Add<OplDevice>(board, Chips{{Model::kOpl2, Wiring::kLeftOnly}, {Model::kOpl2, Wiring::kRightOnly}},
                     Windows{{base, 2, 1}, {static_cast<uint16_t>(base + 2), 2, 2}, {0x388, 2, 3}});
      Add<SbMixer>(board, base);
      break;
    case SoundCardKind::kAdlib:
      Add<OplDevice>(board, Chips{{Model::kOpl2, Wiring::kStereo}}, Windows{{0x388, 2, 1}});
      break;
    case SoundCardKind::kNone:
      break;
  }
}

}  // namespace zeb::platform
