/*
 * Checks the key-value store, its picture files and the separate settings store against real files
 * in a temporary folder. Several tests change one store object and then build a second on the same
 * folder: a store loads its file when constructed, so what the second one returns must have come
 * from disk and not from the first one's memory. Others write a damaged or unusual file first,
 * then build the store and read the captured log to see how loading judged it.
 */
#include "platform/storage/save_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/png.h"
#include "platform/storage/settings.h"
#include "temp_dir.h"

namespace khela {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no
// store file left by another.
class SaveStoreTest : public ::testing::Test {
 protected:
  // The stderr switch is static and outlives the fixture, so the destructor has to turn it back on
  // for later tests. LogCapture still receives the lines while it is off.
  SaveStoreTest() { Log::SetStderr(false); }
  ~SaveStoreTest() override { Log::SetStderr(true); }
  std::string StoreFile() const { return dir / SaveStore::kFileName; }
  test::TempDir dir;
};

TEST_F(SaveStoreTest, ValuesReachTheFileOnEverySetAndReadBack) {
  {
    SaveStore store(dir.path());
    store.SetString("PlayerID", "+8801712345678");
    store.SetString("PlayerName", "রহিম উদ্দিন");  // Bengali round-trips as UTF-8
    store.SetInt("Loged", 1);
    // The smallest 32-bit int, written as a subtraction because 2147483648 alone does not fit an
    // int.
    store.SetInt("SetCoin", -2147483647 - 1);
    store.SetString("Gmail", "a\"b\\c\n");
    EXPECT_FALSE(store.unsaved());
    // No Save(): a second reader (a crash right now) already sees everything.
    SaveStore other(dir.path());
    EXPECT_EQ(other.GetString("PlayerName"), "রহিম উদ্দিন");
    EXPECT_EQ(other.GetInt("Loged"), 1);
  }
  SaveStore store(dir.path());
  EXPECT_EQ(store.GetString("PlayerID"), "+8801712345678");
  EXPECT_EQ(store.GetInt("SetCoin"), -2147483647 - 1);
  EXPECT_EQ(store.GetString("Gmail"), "a\"b\\c\n");
  // Keys come back sorted, not in the order they were set: PlayerID was set first but is listed
  // third.
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"Gmail", "Loged", "PlayerID", "PlayerName", "SetCoin"}));
}

TEST_F(SaveStoreTest, MissingKeysAndOtherTypesGiveTheFallback) {
  SaveStore store(dir.path());
  EXPECT_FALSE(store.HasKey("MaxPlayer"));
  EXPECT_EQ(store.GetInt("MaxPlayer", 2), 2);
  EXPECT_EQ(store.GetString("PlayerName", "none"), "none");
  store.SetInt("MaxPlayer", 4);
  EXPECT_EQ(store.GetString("MaxPlayer", "x"), "x");  // holds an integer
  store.SetString("MaxPlayer", "four");               // replaces it
  EXPECT_EQ(store.GetInt("MaxPlayer", -1), -1);
  // The temporary store reads the file afresh, so the change of type from integer to string must
  // have been written too.
  EXPECT_EQ(SaveStore(dir.path()).GetString("MaxPlayer"), "four");

  store.DeleteKey("MaxPlayer");
  EXPECT_FALSE(store.HasKey("MaxPlayer"));
  EXPECT_FALSE(SaveStore(dir.path()).HasKey("MaxPlayer"));
}

TEST_F(SaveStoreTest, DeleteAllRemovesTheFileButNotPictures) {
  SaveStore store(dir.path());
  store.SetString("PlayerID", "p1");
  ASSERT_TRUE(store.SaveImage("Resources/ProfilePic.png", Image(2, 2, Color::Black())));
  ASSERT_TRUE(fs::exists(StoreFile()));
  store.DeleteAll();
  EXPECT_FALSE(fs::exists(StoreFile()));
  EXPECT_FALSE(store.HasKey("PlayerID"));
  EXPECT_TRUE(SaveStore(dir.path()).Keys().empty());
  EXPECT_TRUE(store.FileExists("Resources/ProfilePic.png"));
}

TEST_F(SaveStoreTest, CorruptFileLoadsEmptyWithAWarning) {
  // The cases go from text that does not parse to valid JSON of the wrong shape: an array at the
  // root, another format name, fields of the wrong type, and a list where the values object
  // belongs.
  const std::string cases[] = {
      "",
      "{\"format\":\"khela-store\",\"version\":1,\"values\":{\"PlayerID\":\"p",  // cut short
      "\x01\x02garbage\xff",
      "[1,2,3]",
      "{\"format\":\"other\",\"version\":1,\"values\":{}}",
      "{\"format\":7,\"version\":\"1\",\"values\":{}}",
      "{\"format\":\"khela-store\",\"version\":1,\"values\":[]}",
  };
  for (const std::string& text : cases) {
    dir.Write(SaveStore::kFileName, text);
    // Must exist before the store, whose constructor loads the file and logs the warning. A new
    // capture per case keeps an earlier case's warning from satisfying this one.
    LogCapture log;
    SaveStore store(dir.path());
    EXPECT_TRUE(store.Keys().empty()) << text;
    EXPECT_TRUE(log.Contains("is corrupt", LogLevel::Warning)) << text;
    store.SetInt("Loged", 1);  // the next change replaces the bad file
    EXPECT_EQ(SaveStore(dir.path()).GetInt("Loged"), 1) << text;
  }
}

TEST_F(SaveStoreTest, BadValueIsSkippedAndTheRestKept) {
  // B is not a whole number and C is beyond the 32-bit range (the largest is 2147483647), so both
  // are dropped one by one while A and D on either side of them survive.
  dir.Write(SaveStore::kFileName,
            R"({"format":"khela-store","version":1,"values":{"A":"x","B":1.5,"C":99999999999,"D":3}})");
  LogCapture log;
  SaveStore store(dir.path());
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"A", "D"}));
  EXPECT_TRUE(log.Contains("bad value under 'B'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("bad value under 'C'", LogLevel::Warning));
}

TEST_F(SaveStoreTest, MissingFileIsAnEmptyStoreWithoutWarning) {
  LogCapture log;
  SaveStore store(dir.path());
  EXPECT_TRUE(store.Keys().empty());
  for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
}

TEST_F(SaveStoreTest, FailedWriteIsReportedAndRetriedBySave) {
  // A regular file stands where a parent folder is needed, so creating "blocker/data" fails
  // whatever the user's permissions are.
  dir.Write("blocker", "a file where the data folder should be");
  SaveStore store(dir / "blocker/data");
  LogCapture log;
  store.SetString("PlayerID", "p1");
  EXPECT_TRUE(store.unsaved());
  // The blocker is still in place, so this second attempt fails as well and must say so through
  // its result.
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains("cannot create folder", LogLevel::Warning));
  EXPECT_EQ(store.GetString("PlayerID"), "p1");  // still held in memory
}

TEST_F(SaveStoreTest, PicturesRoundTripInsideTheDataFolder) {
  SaveStore store(dir.path());
  Image pic(3, 2);
  // The low alpha makes this pixel a strict check. Storing 8-bit colour multiplied by alpha would
  // lose detail: 10 * 40 / 255 rounds to 2, which converts back to 13 instead of 10.
  pic.SetPixel(0, 0, Color::RGB8(10, 20, 30, 40));
  pic.SetPixel(2, 1, Color::RGB8(250, 0, 128, 255));
  ASSERT_TRUE(store.SaveImage("Resources/ProfilePic.png", pic));
  EXPECT_TRUE(fs::exists(dir / "Resources/ProfilePic.png"));
  EXPECT_TRUE(store.FileExists("Resources/ProfilePic.png"));
  Result<Image> back = store.LoadImage("Resources/ProfilePic.png");
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back->pixels(), pic.pixels());

  // A picture that is absent and one that cannot be decoded give different error codes, so callers
  // can tell them apart.
  EXPECT_EQ(store.LoadImage("Resources/None.png").error().code, kSaveNoFile);
  dir.Write("broken.png", "not a png");
  EXPECT_EQ(store.LoadImage("broken.png").error().code, kSaveBadImage);
  EXPECT_TRUE(store.DeleteFile("Resources/ProfilePic.png"));
  EXPECT_FALSE(store.FileExists("Resources/ProfilePic.png"));
}

TEST_F(SaveStoreTest, PathsThatLeaveTheDataFolderAreRefused) {
  test::TempDir outside;
  // The store sits one level below the fixture's folder, so a path that climbs out with ".." lands
  // in a place the test can inspect and that is cleaned up with it.
  fs::path inner = fs::path(dir.path()) / "data";
  fs::create_directories(inner);
  SaveStore store(inner.string());
  std::string escape = "../" + fs::path(outside.path()).filename().string() + "/x.png";
  fs::path outsideName = fs::path(dir.path()) / "x.png";
  // "a/../b.png" would resolve to a place inside the folder and is refused all the same.
  // "Resources/" names a folder but no file, and outsideName is an absolute path.
  for (const std::string& bad : {escape, std::string("../x.png"), std::string("a/../../x.png"), std::string("a/../b.png"),
                                 outsideName.string(), std::string(""), std::string("Resources/")}) {
    LogCapture log;
    EXPECT_FALSE(store.SaveImage(bad, Image(1, 1))) << bad;
    EXPECT_TRUE(log.Contains("picture not saved", LogLevel::Warning)) << bad;
    EXPECT_EQ(store.LoadImage(bad).error().code, kSaveBadPath) << bad;
    EXPECT_FALSE(store.FileExists(bad)) << bad;
    EXPECT_FALSE(store.DeleteFile(bad)) << bad;
  }
  // "../x.png", "a/../../x.png" and the absolute path would all have written here.
  EXPECT_FALSE(fs::exists(outsideName));
  EXPECT_FALSE(fs::exists(fs::path(outside.path()) / "x.png"));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "b.png"));
}

TEST_F(SaveStoreTest, EngineStoresLiveInItsDataFolderAndSettingsAreSeparate) {
  Engine engine(EngineOptions{.dataDir = dir.path()});
  SaveStore& save = engine.Get<SaveStore>();
  Settings& settings = engine.Get<Settings>();
  // Compares addresses: the engine hands out one shared store, not a new one per call.
  EXPECT_EQ(&save, &engine.Get<SaveStore>());
  save.SetString("PlayerID", "p1");
  settings.SetString("ServerAddress", "ws://127.0.0.1:8080/ws");
  settings.SetBool("Sound", false);
  EXPECT_TRUE(fs::exists(dir / Settings::kFileName));

  Settings reread(dir.path());
  EXPECT_EQ(reread.GetString("ServerAddress"), "ws://127.0.0.1:8080/ws");
  // The fallback is true, so false can only come from the stored value.
  EXPECT_FALSE(reread.GetBool("Sound", true));
  // Both stores share the folder but not their keys, since each has its own file.
  EXPECT_FALSE(reread.HasKey("PlayerID"));

  settings.DeleteAll();  // sign-out clears settings; the save store is cleared on its own
  EXPECT_FALSE(fs::exists(dir / Settings::kFileName));
  EXPECT_EQ(SaveStore(dir.path()).GetString("PlayerID"), "p1");
}

}  // namespace
}  // namespace khela
