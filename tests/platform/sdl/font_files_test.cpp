/*
 * Checks the font search against real folders and files. Each test lays out file names under a
 * temporary root of its own, passes folders to FindFontFiles, and looks at the chosen paths or the
 * error text.
 */
#include "platform/sdl/font_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace khela {
namespace {

namespace fs = std::filesystem;

class FontFilesTest : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs from sharing a root; the first removal clears
  // leftovers of a run that ended before TearDown.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("khela-fonts-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Touch(const std::string& rel) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    // One byte is no real font, so the search has to choose by file name, without parsing
    // contents.
    std::ofstream(p) << "x";
    return p.string();
  }
  std::string Dir(const std::string& rel) {
    fs::create_directories(root_ / rel);
    return (root_ / rel).string();
  }
  fs::path root_;
};

TEST_F(FontFilesTest, PrefersDejaVuSansWithItsBoldSibling) {
  std::string other = Touch("a/Other.ttf");
  std::string deep = Touch("b/deep/down/DejaVuSans.ttf");
  std::string bold = Touch("b/deep/down/DejaVuSans-Bold.ttf");
  FontFiles f;
  std::string error;
  ASSERT_TRUE(FindFontFiles({Dir("a"), Dir("b")}, f, error));
  EXPECT_EQ(f.regular, deep);  // the named font wins over any other .ttf found first
  EXPECT_EQ(f.bold, bold);
  (void)other;
}

TEST_F(FontFilesTest, FallsBackToAnyTrueTypeFile) {
  // An upper case extension counts too, and with no bold sibling the bold path stays empty.
  std::string any = Touch("c/sub/Some.TTF");
  Touch("c/readme.txt");
  FontFiles f;
  std::string error;
  ASSERT_TRUE(FindFontFiles({Dir("missing-folder"), Dir("c")}, f, error));
  EXPECT_EQ(f.regular, any);
  EXPECT_TRUE(f.bold.empty());
}

TEST_F(FontFilesTest, NoFontIsAClearError) {
  Touch("d/readme.txt");
  FontFiles f;
  std::string error;
  EXPECT_FALSE(FindFontFiles({Dir("d")}, f, error));
  EXPECT_NE(error.find("no font found"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
  EXPECT_NE(error.find(Dir("d")), std::string::npos) << error;
}

}  // namespace
}  // namespace khela
