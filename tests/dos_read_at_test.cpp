// Positioned reads of the DOS file layer: what they return and that the
// stream's own position and buffered writes are respected.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver.h"
#include "zeb/platform/dos_file.h"

namespace zeb::testing {
namespace {

TEST(DosFileReadAtTest, ReadsWhereAskedAndKeepsThePosition) {
  ScratchDir dir;
  dir.Write("F.BIN", {'a', 'b', 'c', 'd', 'e', 'f'});
  auto file = platform::DosFile::Open((dir / "F.BIN").string(), "rb+");
  ASSERT_TRUE(file);
  char buffer[8] = {};
  ASSERT_TRUE(file->Seek(1));
  EXPECT_EQ(file->ReadAt(3, buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "de");
  EXPECT_EQ(file->ReadAt(4, buffer, 8), 2u);  // the file ends
  EXPECT_EQ(file->ReadAt(-1, buffer, 2), 0u);
  EXPECT_EQ(file->Read(buffer, 1), 1u);  // the stream goes on from 1
  EXPECT_EQ(buffer[0], 'b');
  // A write still in the stream's buffer is read back.
  ASSERT_TRUE(file->Seek(0));
  ASSERT_EQ(file->Write("Z", 1), 1u);
  EXPECT_EQ(file->ReadAt(0, buffer, 1), 1u);
  EXPECT_EQ(buffer[0], 'Z');
}

}  // namespace
}  // namespace zeb::testing
