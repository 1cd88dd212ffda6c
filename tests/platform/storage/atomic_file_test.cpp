#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace khela {
namespace {

std::string ReadFd(int fd) {
  std::string out;
  char buf[256];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// The file is replaced as a whole: a reader that opened the old file keeps reading the
// old contents in full, however the new write goes; it is never cut or overwritten.
TEST(AtomicFile, ReplacesTheFileAsAWhole) {
  test::TempDir dir;
  std::string path = dir / "store.json";
  ASSERT_EQ(WriteFileAtomic(path, "old contents, long enough"), "");
  int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(WriteFileAtomic(path, "new"), "");
  EXPECT_EQ(ReadFd(reader), "old contents, long enough");
  close(reader);
  EXPECT_EQ(ReadWholeFile(path).value(), "new");
  // Nothing but the file itself is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ReportsFailuresAndMissingFiles) {
  test::TempDir dir;
  EXPECT_EQ(ReadWholeFile(dir / "none").error().code, kFileMissing);
  EXPECT_NE(WriteFileAtomic(dir / "no/such/folder/file", "x"), "");
  EXPECT_EQ(RemoveFileDurably(dir / "none"), "");  // already gone is fine
  ASSERT_EQ(WriteFileAtomic(dir / "f", std::string("a\0b", 3)), "");
  EXPECT_EQ(ReadFileBytes(dir / "f").value(), (std::vector<uint8_t>{'a', 0, 'b'}));
  EXPECT_EQ(RemoveFileDurably(dir / "f"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "f"));
}

}  // namespace
}  // namespace khela
