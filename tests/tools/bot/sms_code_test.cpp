// Reading a phone bot's code from the server's outbox of text messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sms_code.h"

namespace khela::bot {
namespace {

// Gives each test a folder of its own and writes messages into it in the layout SmsCode reads: the
// recipient's line, a blank line, then the text with the code.
class SmsCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps the tests of this fixture out of one another's messages.
    dir_ = std::filesystem::temp_directory_path() /
           ("khela-sms-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Message(const std::string& name, const std::string& to, const std::string& code) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // SmsCode looks for it.
    std::ofstream(dir_ / name) << "To: " << to << "\n\nYour Khela code is " << code << ". It expires in 10 minutes.\n";
  }
  std::filesystem::path dir_;
};

TEST_F(SmsCodeTest, TheNewestMessageToExactlyThatNumber) {
  Message("00000000000000000001-1-000000.txt", "0171234500001", "111111");
  Message("00000000000000000002-1-000001.txt", "0171234500001", "222222");  // a resent code
  Message("00000000000000000003-1-000002.txt", "01712345000012", "333333");  // a longer number
  Message("00000000000000000004-1-000003.txt", "0171234500002", "444444");
  // A message still being written: hidden, never read.
  Message(".00000000000000000005-1-000004.txt.tmp", "0171234500001", "555555");
  // File 2 wins over file 1 for the same number. File 3 is newer still, but its number merely
  // begins with this one, so matching by prefix would wrongly give 333333.
  EXPECT_EQ(SmsCode(dir_.string(), "0171234500001"), "222222");
  EXPECT_EQ(SmsCode(dir_.string(), "01712345000012"), "333333");
  EXPECT_EQ(SmsCode(dir_.string(), "0171234500002"), "444444");
  // The beginning of every number above, yet equal to none.
  EXPECT_EQ(SmsCode(dir_.string(), "017123450000"), std::nullopt);
}

TEST_F(SmsCodeTest, NoCodeWithoutAMessageOrAFolder) {
  EXPECT_EQ(SmsCode(dir_.string(), "0171234500001"), std::nullopt);
  // The recipient matches but the text holds no code, which counts as no message.
  std::ofstream(dir_ / "00000000000000000001-1-000000.txt") << "To: 0171234500001\n\nno code here\n";
  EXPECT_EQ(SmsCode(dir_.string(), "0171234500001"), std::nullopt);
  EXPECT_EQ(SmsCode((dir_ / "missing").string(), "0171234500001"), std::nullopt);
}

}  // namespace
}  // namespace khela::bot
