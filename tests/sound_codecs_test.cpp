// The sound lump and the WAV and VOC files, checked against sox.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/batch_support.h"
#include "tests/image_support.h"
#include "zeb/sound/sound_codecs.h"

namespace zeb::testing {
namespace {

using sound::Sound;

// The values are i × 7 + i / 300, taken mod 256. The extra i / 300 keeps the pattern from
// repeating every 256 bytes, so a shifted or lost sample shows. For example, i = 300 gives (2100 +
// 1) mod 256 = 53.
Bytes RampSamples(size_t count) {
  Bytes samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i * 7 + i / 300);
  return samples;
}

// The 2>&1 makes sox's error text part of the output Shell returns.
std::string Sox(const std::string& arguments) { return Shell("sox " + arguments + " 2>&1"); }

TEST(SoundCodecsTest, ExportedFilesHaveTheLayoutAndSoxReadsRateAndSamples) {
  ScratchDir dir;
  const Bytes samples = RampSamples(70001);  // more than one 64,000-byte DOS buffer
  for (uint32_t rate : {11025u, 22050u}) {
    SCOPED_TRACE(rate);
    const Bytes wav = sound::EncodeWav(rate, samples.data(), samples.size());
    // The file is 44 header bytes, the samples and one pad byte, because 70001 is odd. The RIFF
    // size at offset 4 is the total less 8. For 8-bit mono, offsets 24 and 28 (rate and bytes per
    // second) are equal, and offset 40 holds the data length.
    ASSERT_EQ(wav.size(), 45 + samples.size());
    EXPECT_EQ(GetU32(wav, 4), 37 + samples.size());
    EXPECT_EQ(GetU32(wav, 24), rate);
    EXPECT_EQ(GetU32(wav, 28), rate);
    EXPECT_EQ(GetU32(wav, 40), samples.size());
    // The last sample is (70000 × 7 + 233) mod 256 = 249, so the 127 here can only be the pad
    // byte.
    EXPECT_EQ(wav.back(), 127);
    const Bytes voc = sound::EncodeVoc(rate, samples.data(), samples.size());
    // The VOC file is a 26-byte header, a 4-byte block header, the time constant and the pack
    // byte, then the samples and a one-byte terminator. The time constant is 256 − 1,000,000 /
    // rate, cut to a whole number: 90 gives 166 and 45 gives 211.
    ASSERT_EQ(voc.size(), 33 + samples.size());
    EXPECT_EQ(voc[30], rate == 11025 ? 166 : 211);
    dir.Write("S.WAV", wav);
    dir.Write("S.VOC", voc);
    for (const char* file : {"S.WAV", "S.VOC"}) {
      SCOPED_TRACE(file);
      const std::string path = (dir / file).string();
      // A VOC file can only say 1,000,000 / (256 - time constant).
      const int expectedRate = std::string(file) == "S.WAV" ? static_cast<int>(rate) : rate == 11025 ? 11111 : 22222;
      EXPECT_EQ(std::stoi(Shell("soxi -r '" + path + "'")), expectedRate);
      // sox's header reader knows the length of a WAV only.
      if (std::string(file) == "S.WAV") {
        EXPECT_EQ(std::stoul(Shell("soxi -s '" + path + "'")), samples.size());
      }
      // Converting to raw unsigned 8-bit lets the samples be compared byte for byte.
      Sox("'" + path + "' -t u8 '" + (dir / "out.u8").string() + "'");
      EXPECT_EQ(dir.Read("out.u8"), samples);
    }
  }
}

TEST(SoundCodecsTest, SoxFilesReadAsUnsigned8BitMonoWithTheirRate) {
  ScratchDir dir;
  // 16-bit stereo: both channels known, so the mono mix can be computed.
  std::vector<int16_t> pcm;
  for (int i = 0; i < 3000; ++i) {
    // Left and right run different patterns. The extra pairs at 491 test the rounding and clamping
    // at the extremes.
    pcm.push_back(static_cast<int16_t>((i * 977) % 65536 - 32768));
    pcm.push_back(static_cast<int16_t>(-(i * 131) % 30000));
  }
  pcm.insert(pcm.end(), {32767, 32767, -32768, -32768, 127, 128, -129, -128, 383, 0});
  {
    std::ofstream raw((dir / "in.s16").string(), std::ios::binary);
    raw.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  }
  const std::string in = (dir / "in.s16").string();
  Sox("-t raw -r 22050 -e signed -b 16 -c 2 '" + in + "' '" + (dir / "st16.wav").string() + "'");
  {
    // Editors put LIST chunks (here of odd length, so padded) before the data.
    Bytes listed = dir.Read("st16.wav");
    // Using std::end − 1 drops the string's terminating NUL from the search. The inserted chunk is
    // 8 header bytes, 5 data bytes and 1 pad byte.
    const auto data = std::search(listed.begin(), listed.end(), std::begin("data"), std::end("data") - 1);
    const Bytes list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
    listed.insert(data, list.begin(), list.end());
    // The RIFF size has to cover the inserted chunk.
    PutU32(listed, 4, static_cast<uint32_t>(listed.size() - 8));
    dir.Write("listed.wav", listed);
    // sox reads it as the same sound.
    EXPECT_EQ(Shell("sox '" + (dir / "listed.wav").string() + "' -t s16 - | md5sum"),
              Shell("sox '" + (dir / "st16.wav").string() + "' -t s16 - | md5sum"));
  }
  // Here -r 16000 describes the raw input, so nothing is resampled. -D turns off dither, so the
  // 8-bit samples are plain conversions.
  Sox("-t raw -r 16000 -e signed -b 16 -c 2 '" + in + "' -b 8 -c 1 -D '" + (dir / "m8.wav").string() + "'");

  Bytes expected;
  for (size_t i = 0; i < pcm.size(); i += 2) {
    // Adding the two channels and shifting right by 9 averages them and scales to 8 bits, with
    // +256 rounding halves up. Worked pairs: 32767 + 32767 + 256 = 65790 >> 9 = 128, clamped to
    // 127, giving 255. −32768 twice gives −127.5, floored to −128, giving 0. 127 and 128 give 0,
    // giving 128. −129 and −128 give −1, giving 127. 383 and 0 give 1, giving 129.
    int v = (pcm[i] + pcm[i + 1] + 256) >> 9;
    expected.push_back(static_cast<uint8_t>(std::clamp(v, -128, 127) + 128));
  }
  for (const char* name : {"st16.wav", "listed.wav"}) {
    SCOPED_TRACE(name);
    const Bytes file = dir.Read(name);
    Sound sound;
    // Both files decode alike, so the decoder gets past the LIST chunk and its pad byte to the
    // data.
    ASSERT_TRUE(sound::DecodeWav(file.data(), file.size(), sound));
    EXPECT_EQ(sound.rate, 22050u);
    EXPECT_EQ(sound.samples, expected);
  }
  // 8-bit mono is taken byte for byte.
  const Bytes m8 = dir.Read("m8.wav");
  Sox("'" + (dir / "m8.wav").string() + "' -t u8 '" + (dir / "m8.u8").string() + "'");
  Sound mono;
  ASSERT_TRUE(sound::DecodeWav(m8.data(), m8.size(), mono));
  EXPECT_EQ(mono.rate, 16000u);
  EXPECT_EQ(mono.samples, dir.Read("m8.u8"));
}

TEST(SoundCodecsTest, FilesThatAreNotPcmSoundAreRefused) {
  ScratchDir dir;
  const Bytes samples = RampSamples(100);
  const Bytes good = sound::EncodeWav(11025, samples.data(), samples.size());
  // The helper overwrites bytes at a WAV offset: 20 is the format tag, 22 the channels, 24 the
  // rate, 34 the bits, 36 the data id and 40 the data size.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(at));
    return copy;
  };
  const Bytes goodVoc = sound::EncodeVoc(11025, samples.data(), samples.size());
  Bytes textFirst(goodVoc.begin(), goodVoc.begin() + 26);
  // This adds a 3-byte text block ("hi" and a NUL) after the VOC header, ahead of the sound block.
  for (int b : {5, 3, 0, 0, int{'h'}, int{'i'}, 0}) textFirst.push_back(static_cast<uint8_t>(b));
  textFirst.insert(textFirst.end(), goodVoc.begin() + 26, goodVoc.end());
  Bytes tooFast = goodVoc;
  tooFast[30] = 241;  // 1,000,000 / 15 samples per second
  Bytes emptyBlock(goodVoc.begin(), goodVoc.begin() + 26);
  // This sound block has a length of 2: a time constant and a pack byte, but no samples, then the
  // terminator.
  for (int b : {1, 2, 0, 0, 166, 0, 0}) emptyBlock.push_back(static_cast<uint8_t>(b));
  // Creative ADPCM of 4, 2.6 and 2 bits per sample, by the pack byte.
  auto packed = [&](uint8_t pack) {
    Bytes copy = goodVoc;
    // Offset 31 is the sound block's pack byte.
    copy[31] = pack;
    return copy;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool wav;
  } cases[] = {
      {"no RIFF", with(0, {'R', 'I', 'F', 'X'}), true},
      {"no WAVE", with(8, {'W', 'A', 'V', 'X'}), true},
      {"compressed", with(20, {2, 0}), true},
      {"three channels", with(22, {3, 0}), true},
      {"24 bits", with(34, {24, 0}), true},
      {"rate 0", with(24, {0, 0, 0, 0}), true},
      {"rate above 16 bits", with(24, {0x44, 0xAC, 1, 0}), true},
      {"no data chunk", with(36, {'d', 'a', 't', 'x'}), true},
      {"no samples", with(40, {0, 0, 0, 0}), true},
      {"short", Bytes(good.begin(), good.begin() + 30), true},
      {"text block first", textFirst, false},
      {"block of two bytes", emptyBlock, false},
      {"rate above 16 bits", tooFast, false},
      {"only a header", Bytes(goodVoc.begin(), goodVoc.begin() + 26), false},
      {"4-bit ADPCM", packed(1), false},
      {"2.6-bit ADPCM", packed(2), false},
      {"2-bit ADPCM", packed(3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sound sound;
    EXPECT_FALSE(c.wav ? sound::DecodeWav(c.file.data(), c.file.size(), sound)
                       : sound::DecodeVoc(c.file.data(), c.file.size(), sound));
  }
  Sound wav, voc;
  ASSERT_TRUE(sound::DecodeWav(good.data(), good.size(), wav));
  ASSERT_TRUE(sound::DecodeVoc(goodVoc.data(), goodVoc.size(), voc));
  EXPECT_EQ(wav.samples, samples);
  EXPECT_EQ(voc.samples, samples);
  // Time constant 166 gives 11,111 Hz, yet the decoder returns the 11025 that was written.
  EXPECT_EQ(voc.rate, 11025u);
}

// A VOC file can only say 1,000,000 / (256 - time constant); the usual rates
// and those of Freedoom's sounds come back as they were written, others
// as near as the time constant says.
TEST(SoundCodecsTest, VocRatesComeBackAsTheyWereWritten) {
  const Bytes samples = RampSamples(10);
  struct Case {
    uint32_t written, read;
  } cases[] = {{8000, 8000},   {11025, 11025}, {16000, 16000}, {17990, 17990}, {22050, 22050},
               {44100, 44100}, {11111, 11025}, {12000, 12048}, {4000, 4000},   {30000, 30303}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const Bytes voc = sound::EncodeVoc(c.written, samples.data(), samples.size());
    Sound sound;
    ASSERT_TRUE(sound::DecodeVoc(voc.data(), voc.size(), sound));
    EXPECT_EQ(sound.rate, c.read);
  }
  // Every digitised sound of Freedoom through a VOC file and back.
  Bytes wad(static_cast<size_t>(std::filesystem::file_size(kFreedoom2)));
  std::ifstream(kFreedoom2, std::ios::binary).read(reinterpret_cast<char*>(wad.data()), static_cast<std::streamsize>(wad.size()));
  int sounds = 0;
  for (const TestRecord& record : ParseWad(wad).records) {
    // Only lumps whose names start with DS and that have the 3, 0 header of a digitised sound are
    // counted. All 103 must round-trip their rate.
    if (record.name.rfind("DS", 0) != 0) continue;
    const Bytes lump = LumpData(wad, record);
    Sound original, back;
    if (lump.size() < 8 || lump[0] != 3 || lump[1] != 0) continue;
    ASSERT_TRUE(sound::DecodeSoundLump(lump.data(), lump.size(), original));
    const Bytes voc = sound::EncodeVoc(original.rate, original.samples.data(), original.samples.size());
    ASSERT_TRUE(sound::DecodeVoc(voc.data(), voc.size(), back));
    EXPECT_EQ(back.rate, original.rate) << record.name;
    ++sounds;
  }
  EXPECT_EQ(sounds, 103);
}

TEST(SoundCodecsTest, SoxVocFileReadsWithItsRate) {
  ScratchDir dir;
  const Bytes samples = RampSamples(5000);
  dir.Write("in.u8", samples);
  // 8000 Hz is an exact time constant (1,000,000 / 125), so sox's VOC file must give back both the
  // rate and every sample.
  Sox("-t raw -r 8000 -e unsigned -b 8 -c 1 '" + (dir / "in.u8").string() + "' '" + (dir / "s.voc").string() + "'");
  const Bytes voc = dir.Read("s.voc");
  Sound sound;
  ASSERT_TRUE(sound::DecodeVoc(voc.data(), voc.size(), sound));
  EXPECT_EQ(sound.rate, 8000u);
  EXPECT_EQ(sound.samples, samples);
}

}  // namespace
}  // namespace zeb::testing
