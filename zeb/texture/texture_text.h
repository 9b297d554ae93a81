// Textures as text, the form deutex writes and reads (textures/texture1.txt):
//
//   ;comment
//   NAME            width   height
//   *   PATCH       x       y
//
// one line per texture, followed by one line per patch. Names are upper
// case; ";" and "#" begin a comment. From the text and a patch-name list,
// the texture resource and PNAMES are composed again; the readers take
// bytes and never trust a count in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zeb {

struct TexturePatchLine {
  std::string name;
  int16_t x = 0, y = 0;
  int line = 0;
};

struct TextureDefinition {
  std::string name;
  int16_t width = 0, height = 0;
  std::vector<TexturePatchLine> patches;
  int line = 0;
};

// What is wrong with a text, and on which line (from 1).
struct TextFault {
  int line = 0;
  std::string message;
};

// Appends the text's textures to textures; false at the first line that is
// none of the three kinds, with fault set.
bool ParseTextureText(std::string_view text, std::vector<TextureDefinition>& textures, TextFault& fault);

// The names of a PNAMES resource as stored (up to their first NUL); false
// when it holds fewer names than its count says.
bool ParsePatchNames(const uint8_t* lump, size_t size, std::vector<std::string>& names);

// The text of a texture resource whose patch numbers index names; false
// when the resource is damaged or a patch number lies outside names.
bool TextureResourceToText(const uint8_t* lump, size_t size, const std::vector<std::string>& names,
                           std::string& text);

// A patch list being composed: the names a base PNAMES gives, in its order,
// and those the textures use beyond them, in the order of first use.
class PatchList {
 public:
  // Starts from a PNAMES resource's bytes (none: an empty list). False when
  // it is damaged.
  bool Start(const uint8_t* lump, size_t size);
  // The number of a patch name, added when new (names compared without
  // regard to case); -1 beyond 65,536 names.
  int Number(const std::string& name);
  // The PNAMES resource: the base's own bytes when nothing was added.
  std::vector<uint8_t> Resource() const;
  bool Contains(const std::string& name) const;

 private:
  std::vector<uint8_t> base_;
  size_t baseCount_ = 0;
  std::vector<std::string> added_;
  std::unordered_map<std::string, int> numbers_;  // by upper-case name, the first of each
};

// The texture resource of the textures, their patches numbered by list;
// false when a patch number would pass 65,535.
bool ComposeTextureResource(const std::vector<TextureDefinition>& textures, PatchList& list,
                            std::vector<uint8_t>& lump);

}  // namespace zeb
