/*
 * Reads test inputs and decodes them for comparison: WAD lumps, MUS score bytes, 16-bit WAV
 * recordings, and the text output of an external Python MIDI tool. ReadLumps and ReadRecording
 * both load the whole file through ReadWhole and read little-endian words with Le32. WalkScore and
 * ScoreNotes decode the same MUS event layout. WalkScore counts the structure, while ScoreNotes
 * turns the score into timed NoteEvents that SortNotes orders against what MidiNotes parses from
 * the tool. StrongestFrequency and PowerAt run the Goertzel recurrence over sample stretches taken
 * from a Recording.
 */
#include "tests/music_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace zeb::testing {
namespace {

// Assembles a little-endian 32-bit word; the caller must ensure bytes at through at+3 exist.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Opens at the end so tellg gives the file size; yields an empty vector when the file cannot be
// opened.
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> data(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return data;
}

}  // namespace

// Needs the 12-byte WAD header: the lump count is at 4 and the directory offset at 8. Each 16-byte
// directory record holds an offset, a size and an 8-byte name. For example, with the directory at
// 1000, record 2 is at 1032.
std::vector<Lump> ReadLumps(const std::string& wad, const std::string& prefix) {
  const std::vector<uint8_t> file = ReadWhole(wad);
  std::vector<Lump> lumps;
  if (file.size() < 12) return lumps;
  const uint32_t count = Le32(file, 4);
  const uint32_t directory = Le32(file, 8);
  // Stops at the first record that would reach past the file instead of reading out of range.
  for (uint32_t i = 0; i < count && directory + 16 * (i + 1) <= file.size(); ++i) {
    const size_t record = directory + 16 * i;
    const uint32_t offset = Le32(file, record);
    const uint32_t size = Le32(file, record + 4);
    std::string name(reinterpret_cast<const char*>(&file[record + 8]), 8);
    // A name of exactly 8 characters has no NUL; find then returns npos and the whole name is
    // kept.
    name = name.substr(0, name.find('\0'));
    // rfind at position 0 is a prefix test, so an empty prefix selects every lump. Lumps whose
    // data runs past the file are skipped.
    if (name.rfind(prefix, 0) != 0 || offset + size > file.size()) continue;
    lumps.push_back({name, std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size)});
  }
  return lumps;
}

// Returns the partial summary, with wellFormed still false, as soon as any byte an event needs is
// missing.
ScoreSummary WalkScore(const std::vector<uint8_t>& score) {
  ScoreSummary summary;
  size_t p = 0;
  auto take = [&](uint8_t& byte) {
    if (p >= score.size()) return false;
    byte = score[p++];
    return true;
  };
  for (;;) {
    uint8_t event = 0, a = 0, b = 0;
    if (!take(event)) return summary;
    // Bit 7 means a delay follows, bits 4 to 6 give the type, and the low nibble gives the
    // channel. For example, 0x91 is type 1 on channel 1 with a delay.
    const int type = (event >> 4) & 7;
    const int channel = event & 15;
    if (type == 6) {
      // Nothing follows the end, no delay either.
      summary.wellFormed = p == score.size() && (event & 0x80) == 0;
      // Integer division: 140 units add 1024 interrupts, on top of any counted for zero delays.
      summary.interrupts += summary.delayUnits * 1024 / 140;
      std::sort(summary.channels.begin(), summary.channels.end());
      summary.channels.erase(std::unique(summary.channels.begin(), summary.channels.end()), summary.channels.end());
      return summary;
    }
    switch (type) {
      case 0:
        if (!take(a)) return summary;
        ++summary.notesOff;
        break;
      case 1:
        // A volume byte follows only when the note byte has its high bit set.
        if (!take(a) || ((a & 0x80) && !take(b))) return summary;
        ++summary.notesOn;
        summary.channels.push_back(channel);
        break;
      case 2:
      case 3:
        if (!take(a)) return summary;
        break;
      case 4:
        if (!take(a) || !take(b)) return summary;
        break;
      // Types 5 and 7 consume no data bytes.
      default: break;
    }
    if (event & 0x80) {
      ++summary.groups;
      uint32_t delay = 0;
      do {
        if (!take(a)) return summary;
        // Seven bits per byte, most significant first, continuing while the high bit is set. For
        // example, 0x81 0x00 gives 128.
        delay = delay * 128 + (a & 0x7F);
      } while (a & 0x80);
      summary.delayUnits += delay;
      if (delay == 0) ++summary.interrupts;  // the next group plays at the next interrupt
    }
  }
}

std::vector<uint8_t> MusResource(const std::vector<uint8_t>& score) {
  std::vector<uint8_t> resource = {'M', 'U', 'S', 0x1A, 0, 0, 16, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // The score length is stored little-endian in bytes 4 to 5, so lengths above 65535 wrap. The 16
  // in byte 6 puts the score right after this 16-byte header.
  resource[4] = static_cast<uint8_t>(score.size());
  resource[5] = static_cast<uint8_t>(score.size() >> 8);
  resource.insert(resource.end(), score.begin(), score.end());
  return resource;
}

std::string RunMidiTool(const std::string& arguments) {
  // Arguments reach the shell unescaped, so callers wrap paths in single quotes.
  const std::string command = "/usr/bin/python3 " ZEB_SOURCE_DIR "/tests/tools/midi_tool.py " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  // A nonzero exit status discards any output already read.
  return pclose(pipe) == 0 ? text : std::string();
}

std::map<std::string, MidiLength> MidiLengths(const std::string& wad) {
  std::map<std::string, MidiLength> lengths;
  std::istringstream lines(RunMidiTool("lengths '" + wad + "'"));
  std::string name;
  MidiLength length;
  while (lines >> name >> length.seconds >> length.firstNote) lengths[name] = length;
  return lengths;
}

std::map<std::string, std::vector<NoteEvent>> MidiNotes(const std::vector<std::string>& files) {
  std::string arguments = "notes";
  for (const std::string& file : files) arguments += " '" + file + "'";
  std::istringstream lines(RunMidiTool(arguments));
  std::map<std::string, std::vector<NoteEvent>> notes;
  std::string file;
  NoteEvent event;
  while (lines >> file >> event.seconds >> event.channel >> event.note >> event.velocity) notes[file].push_back(event);
  return notes;
}

std::vector<NoteEvent> ScoreNotes(const std::vector<uint8_t>& score) {
  std::vector<NoteEvent> notes;
  // Volume is remembered per MUS channel, starting at 100, for notes that carry no volume byte.
  int velocity[16];
  std::fill(std::begin(velocity), std::end(velocity), 100);
  uint64_t units = 0;
  size_t p = 0;
  auto take = [&](uint8_t& byte) {
    if (p >= score.size()) return false;
    byte = score[p++];
    return true;
  };
  for (;;) {
    uint8_t event = 0, a = 0, b = 0;
    if (!take(event)) return notes;
    const int type = (event >> 4) & 7, channel = event & 15;
    // MUS channel 15 maps to MIDI 9, and 9 to 14 shift up by one to 10 to 15; for example, 12
    // becomes 13.
    const int midiChannel = channel == 15 ? 9 : channel >= 9 ? channel + 1 : channel;
    // The time is taken before this event's delay is added, since the delay applies to what
    // follows.
    const double seconds = static_cast<double>(units) / 140;
    if (type == 6) return notes;
    if (type == 0 || type == 2 || type == 3) {
      if (!take(a)) return notes;
      // A release is recorded as velocity 0; types 2 and 3 only consume their byte.
      if (type == 0) notes.push_back({seconds, midiChannel, a & 0x7F, 0});
    } else if (type == 1) {
      if (!take(a) || ((a & 0x80) && !take(b))) return notes;
      if (a & 0x80) velocity[channel] = b;
      notes.push_back({seconds, midiChannel, a & 0x7F, velocity[channel]});
    } else if (type == 4) {
      if (!take(a) || !take(b)) return notes;
    }
    if (event & 0x80) {
      uint32_t delay = 0;
      do {
        if (!take(a)) return notes;
        delay = delay * 128 + (a & 0x7F);
      } while (a & 0x80);
      units += delay;
    }
  }
}

void SortNotes(std::vector<NoteEvent>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent& x, const NoteEvent& y) {
    // Times that round to the same 1e-4 s count as equal. For example, 0.50001 and 0.50004 both
    // give 5000, so channel, note and velocity decide.
    if (std::lround(x.seconds * 1e4) != std::lround(y.seconds * 1e4)) return x.seconds < y.seconds;
    return std::tie(x.channel, x.note, x.velocity) < std::tie(y.channel, y.note, y.velocity);
  });
}

}  // namespace zeb::testing

namespace zeb::testing {

double StrongestFrequency(const std::vector<double>& samples, double rate, double low, double high, double step) {
  double best = low;
  // Starting below any real power makes the first frequency win. The strict comparison keeps the
  // lowest frequency on a tie, and low is returned when low exceeds high.
  double bestPower = -1;
  for (double f = low; f <= high; f += step) {
    const double coefficient = 2 * std::cos(2 * M_PI * f / rate);
    double s1 = 0, s2 = 0;
    for (double x : samples) {
      const double s0 = x + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // This is the squared magnitude at f; it is not normalised, so it grows with the number of
    // samples.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > bestPower) bestPower = power, best = f;
  }
  return best;
}

}  // namespace zeb::testing

namespace zeb::testing {

std::vector<double> Recording::Channel(int channel, size_t first, size_t last) const {
  std::vector<double> out;
  // Clamping last to frames() bounds the read; if first is not below last, the result is empty.
  last = std::min(last, frames());
  for (size_t frame = first; frame < last; ++frame) out.push_back(samples[frame * channels + channel]);
  return out;
}

Recording ReadRecording(const std::string& path) {
  const std::vector<uint8_t> file = ReadWhole(path);
  Recording recording;
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return recording;
  size_t at = 12;
  int bits = 0;
  // Walks the RIFF chunks after the 12-byte header, each with an 8-byte id-and-size header.
  while (at + 8 <= file.size()) {
    const uint32_t size = Le32(file, at + 4);
    const size_t body = at + 8;
    const size_t end = std::min<size_t>(file.size(), body + size);
    if (std::memcmp(&file[at], "fmt ", 4) == 0 && size >= 16) {
      recording.channels = file[body + 2] | file[body + 3] << 8;
      recording.rate = static_cast<int>(Le32(file, body + 4));
      bits = file[body + 14] | file[body + 15] << 8;
    } else if (std::memcmp(&file[at], "data", 4) == 0 && bits == 16) {
      recording.samples.reserve(recording.samples.size() + (end - body) / 2);
      for (size_t i = body; i + 1 < end; i += 2)
        recording.samples.push_back(static_cast<int16_t>(file[i] | file[i + 1] << 8));
    }
    // Chunks of odd size are followed by one pad byte; for example, a size of 7 puts the next
    // chunk at body+8.
    at = body + size + (size & 1);
  }
  return recording;
}

double Peak(const std::vector<double>& samples) {
  double peak = 0;
  // An empty stretch gives 0.
  for (double x : samples) peak = std::max(peak, std::abs(x));
  return peak;
}

}  // namespace zeb::testing

namespace zeb::testing {

// Runs the same Goertzel recurrence as StrongestFrequency, but at one frequency only.
double PowerAt(const std::vector<double>& samples, double rate, double frequency) {
  const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
  double s1 = 0, s2 = 0;
  for (double x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace zeb::testing
