/*
 * Reads and writes the lines of wadinfo.txt. ParseWadinfo splits each line into words and keeps
 * the last section header as the section of every resource line after it. It decodes each name
 * with DecodeLumpName and takes the file stem from FileStem unless one follows "=".
 * FormatWadinfoLine writes a resource back in the same word order, so ParseWadinfo reads its
 * output into the same fields. kSections ties each section to its header name and its folder, and
 * all three section lookups search it in order.
 */
#include "zeb/folder/wadinfo.h"

#include <cctype>
#include <cstdint>

#include "zeb/platform/text_lines.h"

namespace zeb::batch {

namespace {

struct SectionInfo {
  FolderSection section;
  const char* name;
  const char* folder;
};

// Texture1 and texture2 share the "textures" folder, so a folder alone does not tell the section.
// SectionName and SectionFolder give "" for a value missing from this table.
constexpr SectionInfo kSections[] = {
    {FolderSection::kLevels, "levels", "levels"},       {FolderSection::kLumps, "lumps", "lumps"},
    {FolderSection::kTexture1, "texture1", "textures"}, {FolderSection::kTexture2, "texture2", "textures"},
    {FolderSection::kSounds, "sounds", "sounds"},       {FolderSection::kMusics, "musics", "musics"},
    {FolderSection::kGraphics, "graphics", "graphics"}, {FolderSection::kSprites, "sprites", "sprites"},
    {FolderSection::kPatches, "patches", "patches"},    {FolderSection::kFlats, "flats", "flats"},
};

constexpr size_t kNameBytes = 8;
const char kHexDigits[] = "0123456789ABCDEF";

// Bytes a name holds as they are: what deutex's names hold.
bool Plain(unsigned char c) {
  // Lower-case letters are not listed here, so EncodeLumpName writes them as %XX. Neither are "#"
  // and ";", so Words never cuts a written name short as a comment.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '[' || c == ']' ||
         c == '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The words of a line up to its comment; "=" is a word of its own.
std::vector<std::string_view> Words(std::string_view line) {
  // A "#" or ";" anywhere ends the line's words, even in the middle of a word.
  const size_t comment = line.find_first_of("#;");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if (std::isspace(c)) {
      ++at;
      continue;
    }
    if (c == '=') {
      words.push_back(line.substr(at++, 1));
      continue;
    }
    const size_t start = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])) && line[at] != '=') ++at;
    words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A file named after "=" stays inside the section's folder.
bool SafeStem(std::string_view stem) {
  // Each "/" splits the stem, and any empty part, "." or ".." rejects it. So "a/b" passes, while
  // "a//b", "a/" and "../x" fail. The loop runs one step past the last slash so that the final
  // part is checked too.
  if (stem.empty() || stem[0] == '/') return false;
  size_t at = 0;
  while (at <= stem.size()) {
    const size_t slash = std::min(stem.find('/', at), stem.size());
    const std::string_view part = stem.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = slash + 1;
  }
  return true;
}

}  // namespace

const char* SectionName(FolderSection section) {
  for (const SectionInfo& info : kSections)
    if (info.section == section) return info.name;
  return "";
}

const char* SectionFolder(FolderSection section) {
  for (const SectionInfo& info : kSections)
    if (info.section == section) return info.folder;
  return "";
}

std::optional<FolderSection> SectionNamed(std::string_view name) {
  for (const SectionInfo& info : kSections) {
    const std::string_view known = info.name;
    if (known.size() != name.size()) continue;
    bool same = true;
    // Only the input is lowered before the compare, so "Sprites" and "SPRITES" both give kSprites.
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
    if (same) return info.section;
  }
  return std::nullopt;
}

std::string EncodeLumpName(std::string_view name) {
  std::string text;
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // A line beginning with "[" is a section header.
    if (Plain(byte) && !(text.empty() && c == '[')) {
      text += c;
      continue;
    }
    // Every other byte becomes "%" and two upper-case hex digits of its value, high digit first.
    text += '%';
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 15];
  }
  return text;
}

bool DecodeLumpName(std::string_view text, std::string& name) {
  name.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      // Text outside %XX is upper-cased, so "possa1" reads as POSSA1. A real lower-case byte has
      // to come as %XX.
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      continue;
    }
    // Two characters must follow "%", so a trailing "%" or "%4" fails.
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    name += static_cast<char>(high << 4 | low);
    i += 2;
  }
  // The 8-byte limit counts decoded bytes, so "%41%42" is a name of 2 bytes, not 6.
  return !name.empty() && name.size() <= kNameBytes;
}

std::string FileStem(std::string_view name) {
  std::string stem = EncodeLumpName(name);
  // The %XX hex digits are lowered as well, so a stem can differ from the encoded name in those
  // digits.
  for (char& c : stem) c = c == '\\' ? '^' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}

bool IsMarkerName(std::string_view name) {
  auto endsWith = [&](std::string_view end) {
    // The name must be strictly longer than the suffix: "_END" alone is no marker, while "S_END"
    // is one.
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  };
  return endsWith("_START") || endsWith("_END");
}

bool ParseWadinfo(std::string_view text, std::vector<WadinfoLine>& lines, WadinfoFault& fault) {
  std::optional<FolderSection> section;
  int lineNumber = 0;
  while (!text.empty()) {
    std::string_view line = platform::TakeLine(text);
    ++lineNumber;
    auto fail = [&](const std::string& message) {
      fault = {lineNumber, message};
      return false;
    };
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    // front() has a word to read, since empty lines were skipped just before. A header replaces
    // the section for all the lines below it.
    if (words[0].front() == '[') {
      if (words.size() != 1 || words[0].size() < 3 || words[0].back() != ']')
        return fail("a section header is \"[name]\"");
      section = SectionNamed(words[0].substr(1, words[0].size() - 2));
      if (!section) return fail("unknown section " + std::string(words[0]));
      continue;
    }
    if (!section) return fail("a resource before the first section");
    WadinfoLine entry;
    entry.section = *section;
    entry.line = lineNumber;
    if (!DecodeLumpName(words[0], entry.name)) {
      std::string message = "\"";
      message.append(words[0]).append("\" is no name of 1 to 8 bytes");
      return fail(message);
    }
    size_t next = 1;
    if (next < words.size() && words[next] == "=") {
      if (next + 1 >= words.size()) return fail("no file name after \"=\"");
      entry.file = std::string(words[next + 1]);
      if (!SafeStem(entry.file)) return fail("the file " + entry.file + " is not inside the folder");
      entry.namedFile = true;
      next += 2;
    } else {
      entry.file = FileStem(entry.name);
    }
    // "*" counts only as the last word after the name and any file, so a line holding only the
    // name "*" keeps it as the name.
    if (next < words.size() && words.back() == "*") {
      entry.repeat = true;
      words.pop_back();
    }
    // Exactly two words or none may remain. "POSSA1 17 50 *" gives offsets and a repeat, while
    // "POSSA1 17" fails.
    if (next + 2 == words.size()) {
      if (!platform::ParseInt16(words[next], entry.left) || !platform::ParseInt16(words[next + 1], entry.top))
        return fail("offsets are two numbers from -32768 to 32767");
      entry.hasOffsets = true;
    } else if (next != words.size()) {
      return fail("a resource line is \"name [= file] [x y] [*]\"");
    }
    lines.push_back(std::move(entry));
  }
  return true;
}

std::string FormatWadinfoLine(const WadinfoLine& line) {
  std::string text = EncodeLumpName(line.name);
  // The file is written only when it was named, since otherwise ParseWadinfo derives it again from
  // the name.
  if (line.namedFile) text += " = " + line.file;
  if (line.hasOffsets) text.append("\t").append(std::to_string(line.left)).append("\t").append(std::to_string(line.top));
  if (line.repeat) text += "\t*";
  return text + "\n";
}

}  // namespace zeb::batch
