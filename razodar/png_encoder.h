// Indexed 8-bit PNG files, made quickly: the screenshots are mostly long
// runs of one colour, so the picture data is deflated as literals and
// repeats of the previous byte, with the fixed Huffman codes.
#pragma once

#include <cstdint>
#include <vector>

namespace razodar {

class PngEncoder {
 public:
  // width x height indexes, row after row; palette: 256 entries of 8-bit
  // RGB. The file's bytes stay valid until the next call.
  const std::vector<uint8_t>& Encode(int width, int height, const uint8_t* pixels, const uint8_t* palette);

 private:
  // Storage kept from file to file.
  std::vector<uint8_t> raw_, deflated_, png_;
};

// The zlib stream (header, one fixed-code deflate block, Adler-32) of data, into out.
void DeflateRuns(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);

}  // namespace razodar
