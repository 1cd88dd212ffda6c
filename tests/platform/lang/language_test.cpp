/*
 * Runs the language service on engines that keep their data in a temporary folder, and checks what
 * is shown, announced and remembered. Engines made within one test share the folder, so a second
 * one stands for the next run of the app. Set stores the choice, Use changes it for the current
 * run only, and Restore brings the stored choice back.
 */
#include "platform/lang/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/storage/settings.h"

namespace khela {
namespace {

namespace fs = std::filesystem;

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("khela-lang-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run could otherwise supply old
    // settings.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returned as an owning pointer so that a test can end one engine before it opens the next on
  // the same folder.
  std::unique_ptr<Engine> NewEngine() {
    EngineOptions o;
    o.dataDir = dir_.string();
    return std::make_unique<Engine>(o);
  }
  fs::path dir_;
};

TEST_F(LanguageTest, EnglishShowsTheCodesWordsAndBanglaTheTables) {
  auto engine = NewEngine();
  Language& lang = engine->Get<Language>();
  EXPECT_EQ(lang.current(), LanguageId::English);
  for (std::string english : {"Sign in", "1250", "Blue threw 4", "Not in any table"})
    EXPECT_EQ(lang.Localize(english), english);
  // English leaves the amount ungrouped, while Bangla below adds the comma as well as its own
  // digits.
  EXPECT_EQ(lang.Amount(1250), "1250");
  lang.Use(LanguageId::Bangla);
  EXPECT_EQ(lang.Localize("Sign in"), "সাইন ইন");
  EXPECT_EQ(lang.Localize("Blue threw 4"), "নীল ফেলেছে ৪");
  EXPECT_EQ(lang.Localize("Not in any table"), "Not in any table");  // falls back to English
  EXPECT_EQ(lang.Amount(1250), "১,২৫০");
  // Only the digits go back to Latin; the taka sign and the comma stay.
  EXPECT_EQ(Language::Stored("৳ ১,২৫০"), "৳ 1,250");
}

TEST_F(LanguageTest, ASwitchIsAnnouncedAndKeptButAOneRunChoiceIsNot) {
  {
    auto engine = NewEngine();
    Language& lang = engine->Get<Language>();
    std::vector<LanguageId> heard;
    lang.changed.Add([&](LanguageId id) { heard.push_back(id); });
    lang.Use(LanguageId::Bangla);
    lang.Use(LanguageId::Bangla);  // no change: no event
    lang.Set(LanguageId::English);
    // The last Set decides what the next engine restores.
    lang.Set(LanguageId::Bangla);
    EXPECT_EQ(heard, (std::vector<LanguageId>{LanguageId::Bangla, LanguageId::English, LanguageId::Bangla}));
    EXPECT_EQ(lang.Localize("Skip"), "এখন নয়");  // the cache does not keep the English of before
  }
  {
    auto engine = NewEngine();
    // A new engine starts in English, so the stored choice takes effect only through this call.
    engine->Get<Language>().Restore();
    EXPECT_EQ(engine->Get<Language>().current(), LanguageId::Bangla);
    // Left unsaved on purpose: the third engine must still restore Bangla.
    engine->Get<Language>().Use(LanguageId::English);
  }
  auto engine = NewEngine();
  engine->Get<Language>().Restore();
  EXPECT_EQ(engine->Get<Language>().current(), LanguageId::Bangla);
}

TEST_F(LanguageTest, SignOutClearingKeepsTheLanguageOnly) {
  auto engine = NewEngine();
  Settings& settings = engine->Get<Settings>();
  settings.SetString("server", "ws://example");
  settings.SetInt("sound", 1);
  settings.ClearForSignOut();  // nothing chosen yet: nothing kept
  EXPECT_TRUE(settings.Keys().empty());
  // Set and not Use, because only a stored choice leaves a key for the clearing to keep.
  engine->Get<Language>().Set(LanguageId::Bangla);
  settings.SetString("server", "ws://example");
  settings.ClearForSignOut();
  EXPECT_EQ(settings.Keys(), std::vector<std::string>{Settings::kLanguageKey});
  settings.Reload();  // and on disk
  EXPECT_EQ(settings.GetString(Settings::kLanguageKey), "bn");
}

TEST(LanguageIds, ParseTheirCodesOnly) {
  EXPECT_EQ(ParseLanguageId("en"), LanguageId::English);
  EXPECT_EQ(ParseLanguageId("bn"), LanguageId::Bangla);
  // Codes are case-sensitive, and unknown text gives nullopt instead of a default language.
  EXPECT_EQ(ParseLanguageId("BN"), std::nullopt);
  EXPECT_EQ(ParseLanguageId(""), std::nullopt);
  // The round trip keeps LanguageCode and ParseLanguageId in step.
  for (LanguageId id : {LanguageId::English, LanguageId::Bangla}) EXPECT_EQ(ParseLanguageId(LanguageCode(id)), id);
}

}  // namespace
}  // namespace khela
