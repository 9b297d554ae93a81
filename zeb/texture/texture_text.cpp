/*
 * Converts between the deutex text form of textures, PNAMES and texture resources.
 * ParseTextureText turns lines into TextureDefinitions. ComposeTextureResource writes those back
 * as a resource, numbering each patch name through a PatchList. That list starts from an existing
 * PNAMES, adds unknown names in order of first use, and its Resource() then gives the matching
 * PNAMES. TextureResourceToText goes the other way and refuses any damaged or cut resource.
 */
#include "zeb/texture/texture_text.h"

#include <cctype>
#include <cstring>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/text_lines.h"
#include "zeb/texture/texture_resource.h"

namespace zeb {

namespace {

using platform::LoadLe16;
using platform::LoadLe32;

constexpr size_t kNameBytes = 8;
// Patch numbers 0 to 65535 fit the 16-bit patch field of a patch record.
constexpr int kMostPatchNumbers = 65536;

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string StoredName(const uint8_t* bytes) {
  const char* name = reinterpret_cast<const char*>(bytes);
  // The name stops at its first NUL or after 8 bytes, whichever comes first.
  return std::string(name, strnlen(name, kNameBytes));
}

// The words of a line up to its comment.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  // Everything from the first ';' or '#' is dropped before splitting on whitespace, so a comment
  // may follow the words on a line.
  const size_t comment = line.find_first_of(";#");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    const size_t start = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A NUL would end the name where the resource stores it.
bool ValidName(std::string_view word) {
  return !word.empty() && word.size() <= kNameBytes && word.find('\0') == std::string_view::npos;
}

// Only the low 16 bits are kept, so a negative int16_t such as -1 is written as FF FF.
void PutLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  uint8_t bytes[kNameBytes] = {};
  std::memcpy(bytes, name.data(), std::min(name.size(), kNameBytes));
  out.insert(out.end(), bytes, bytes + kNameBytes);
}

// deutex's columns: names left-aligned in 12 characters.
std::string Padded(const std::string& name) { return name.size() >= 12 ? name : name + std::string(12 - name.size(), ' '); }

}  // namespace

bool ParseTextureText(std::string_view text, std::vector<TextureDefinition>& textures, TextFault& fault) {
  int lineNumber = 0;
  bool inTexture = false;
  while (!text.empty()) {
    const std::string_view line = platform::TakeLine(text);
    ++lineNumber;
    const std::vector<std::string_view> words = Words(line);
    // Blank and comment-only lines are skipped but still counted, so fault line numbers match the
    // text.
    if (words.empty()) continue;
    auto fail = [&](const std::string& message) {
      fault = {lineNumber, message};
      return false;
    };
    // inTexture is set only after this call pushes a texture, so textures.back() is a texture read
    // here even when textures arrived non-empty.
    if (words[0] == "*") {
      if (!inTexture) return fail("a patch line before the first texture");
      TexturePatchLine patch;
      if (words.size() != 4 || !ValidName(words[1]) || !platform::ParseInt16(words[2], patch.x) || !platform::ParseInt16(words[3], patch.y))
        return fail("a patch line is \"* name x y\"");
      patch.name = UpperCase(words[1]);
      patch.line = lineNumber;
      textures.back().patches.push_back(std::move(patch));
      continue;
    }
    TextureDefinition texture;
    if (words.size() != 3 || !ValidName(words[0]) || !platform::ParseInt16(words[1], texture.width) ||
        !platform::ParseInt16(words[2], texture.height))
      return fail("a texture line is \"name width height\", with a name of 1 to 8 characters");
    texture.name = UpperCase(words[0]);
    texture.line = lineNumber;
    textures.push_back(std::move(texture));
    inTexture = true;
  }
  return true;
}

bool ParsePatchNames(const uint8_t* lump, size_t size, std::vector<std::string>& names) {
  names.clear();
  if (size < 4) return false;
  const int32_t count = static_cast<int32_t>(LoadLe32(lump));
  // The count must be non-negative and leave 8 bytes per name after the count word; bytes beyond
  // the names are ignored.
  if (count < 0 || static_cast<size_t>(count) > (size - 4) / kNameBytes) return false;
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) names.push_back(StoredName(lump + 4 + kNameBytes * static_cast<size_t>(i)));
  return true;
}

bool TextureResourceToText(const uint8_t* lump, size_t size, const std::vector<std::string>& names,
                           std::string& text) {
  text = ";Format of textures:\n;TextureName\tWidth\tHeight\n;*\tPatchName\tXoffset\tYoffset\n";
  const std::vector<uint8_t> resource(lump, lump + size);
  std::vector<TextureEntry> table;
  const TextureNamesRead read = ParseTextureNames(resource, 0, table);
  // A damaged table, a cut record or an out-of-range patch number ends the conversion with false,
  // so true means every texture and patch was written.
  if (read.damaged) return false;
  for (size_t t = 0; t < read.count; ++t) {
    const int64_t at = table[t].offset;
    TextureRecord record;
    if (!ParseTextureRecord(lump + at, static_cast<int64_t>(size) - at, record) || record.Cut()) return false;
    text += Padded(StoredName(lump + at)) + "\t\t" + std::to_string(record.width) + "\t" +
            std::to_string(record.height) + "\n";
    for (const PatchRecord& patch : record.patches) {
      // patch.patch is unsigned, so this one comparison catches every out-of-range index.
      if (patch.patch >= names.size()) return false;
      text += "*\t" + Padded(names[patch.patch]) + "\t" + std::to_string(patch.x) + "\t" + std::to_string(patch.y) +
              "\n";
    }
  }
  text += ";End\n";
  return true;
}

bool PatchList::Start(const uint8_t* lump, size_t size) {
  base_.clear();
  added_.clear();
  numbers_.clear();
  baseCount_ = 0;
  // All state is cleared first, so a failed Start leaves an empty list, and a null lump gives an
  // empty list that succeeds.
  if (lump == nullptr) return true;
  std::vector<std::string> names;
  if (!ParsePatchNames(lump, size, names)) return false;
  base_.assign(lump, lump + size);
  baseCount_ = names.size();
  // emplace keeps the first number of a name that the base repeats, whatever its case.
  for (size_t i = 0; i < names.size(); ++i) numbers_.emplace(UpperCase(names[i]), static_cast<int>(i));
  return true;
}

int PatchList::Number(const std::string& name) {
  const std::string upper = UpperCase(name);
  if (auto known = numbers_.find(upper); known != numbers_.end()) return known->second;
  // New names are numbered after the base's names: with 300 base names and 2 added, the next one
  // gets 302.
  const size_t number = baseCount_ + added_.size();
  if (number >= kMostPatchNumbers) return -1;
  added_.push_back(upper);
  numbers_.emplace(upper, static_cast<int>(number));
  return static_cast<int>(number);
}

bool PatchList::Contains(const std::string& name) const { return numbers_.count(UpperCase(name)) > 0; }

std::vector<uint8_t> PatchList::Resource() const {
  // Without additions, the base is returned byte for byte, trailing bytes included. Otherwise the
  // count, the base's original name bytes and the added upper-case names are rebuilt.
  if (added_.empty() && !base_.empty()) return base_;
  const uint32_t count = static_cast<uint32_t>(baseCount_ + added_.size());
  std::vector<uint8_t> lump(4);
  for (int i = 0; i < 4; ++i) lump[i] = static_cast<uint8_t>(count >> (8 * i));
  lump.reserve(4 + kNameBytes * count);
  // ParsePatchNames checked that base_ holds baseCount_ names after its count word, so this range
  // stays inside it.
  if (baseCount_ > 0) lump.insert(lump.end(), base_.begin() + 4, base_.begin() + 4 + kNameBytes * baseCount_);
  for (const std::string& name : added_) PutName(lump, name);
  return lump;
}

bool ComposeTextureResource(const std::vector<TextureDefinition>& textures, PatchList& list,
                            std::vector<uint8_t>& lump) {
  lump.clear();
  PutLe32(lump, static_cast<uint32_t>(textures.size()));
  // Record positions follow the count and the position table, and each record takes 22 bytes plus
  // 10 per patch. Two textures of 1 and 3 patches give positions 12 and 44 and a 96-byte resource.
  size_t recordAt = 4 + 4 * textures.size();
  for (const TextureDefinition& texture : textures) {
    PutLe32(lump, static_cast<uint32_t>(recordAt));
    recordAt += kTextureHeaderSize + kPatchRecordSize * texture.patches.size();
  }
  for (const TextureDefinition& texture : textures) {
    // A false return leaves lump partly written, and list may already hold names added for earlier
    // patches.
    if (texture.patches.size() > UINT16_MAX) return false;
    PutName(lump, texture.name);
    PutLe32(lump, 0);  // not masked
    PutLe16(lump, texture.width);
    PutLe16(lump, texture.height);
    PutLe32(lump, 0);  // the unused column directory
    PutLe16(lump, static_cast<int>(texture.patches.size()));
    for (const TexturePatchLine& patch : texture.patches) {
      // Number adds an unknown name to list, so composing also extends the PNAMES that
      // list.Resource() gives.
      const int number = list.Number(patch.name);
      if (number < 0) return false;
      PutLe16(lump, patch.x);
      PutLe16(lump, patch.y);
      PutLe16(lump, number);
      PutLe16(lump, 0);  // step direction and colour map, unused
      PutLe16(lump, 0);
    }
  }
  return true;
}

}  // namespace zeb
