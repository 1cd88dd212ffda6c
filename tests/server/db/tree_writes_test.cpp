// Writes to the stored tree: what each shape of write leaves behind, and the
// running count of a player's stored bytes, which must always equal a fresh count
// of the rows (the quota is enforced from it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "server/db/database.h"
#include "support/store_factories.h"

namespace khela {
namespace {

using nlohmann::json;

class TreeWritesTest : public ::testing::TestWithParam<testing::StoreFactory> {
 protected:
  TreeWritesTest() {
    std::string t = (std::filesystem::temp_directory_path() / "khela-tree-test-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    Open();
  }
  ~TreeWritesTest() override {
    db_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Open() { db_ = GetParam().open(dir_, {}); }

  std::int64_t CountedBytes(const std::string& player) {
    std::int64_t n = 0;
    db_->Transact([&](DbTxn& txn) { n = txn.PlayerBytes(player); });
    return n;
  }
  // The same count made afresh from the rows, by a newly opened database.
  std::int64_t FreshBytes(const std::string& player) {
    db_.reset();
    Open();
    return CountedBytes(player);
  }

  std::filesystem::path dir_;
  std::unique_ptr<Database> db_;
};

TEST_P(TreeWritesTest, EachShapeOfWriteLeavesTheTreeAndTheByteCountRight) {
  struct Step {
    const char* what;
    const char* path;
    json value;
    const char* read;  // the node read back afterwards
    json expect;       // null: absent
  };
  const std::vector<Step> steps = {
      {"a new leaf", "users/p/A/x", "one", "users/p/A", {{"x", "one"}}},
      {"a leaf replaced by a longer one", "users/p/A/x", "a longer text", "users/p/A/x", "a longer text"},
      {"a leaf below a leaf turns it into an object", "users/p/A/x/y", 7, "users/p/A", {{"x", {{"y", 7}}}}},
      {"a deep write below a leaf two levels up", "users/p/B", 1, "users/p/B", 1},
      {"", "users/p/B/c/d", true, "users/p/B", {{"c", {{"d", true}}}}},
      {"an object replaced by a leaf", "users/p/A", 5, "users/p/A", 5},
      {"an object written over an object", "users/p/C", {{"k", {{"m", 1}, {"n", "two"}}}}, "users/p/C/k/n", "two"},
      {"", "users/p/C", {{"k", {{"o", 3}}}}, "users/p/C", {{"k", {{"o", 3}}}}},
      {"a removal", "users/p/C/k", nullptr, "users/p/C", nullptr},
      {"another player's write", "users/q/A", "q's", "users/p/A", 5},
      {"the player's whole node", "users/p", {{"Only", 1}}, "users/p", {{"Only", 1}}},
      {"the player's node as a leaf", "users/p", "flat", "users/p", "flat"},
      {"a write below the player's leaf", "users/p/D", 1, "users/p", {{"D", 1}}},
      {"the whole node removed", "users/p", nullptr, "users/p", nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " at " + s.path);
    const std::int64_t q_before = CountedBytes("q");
    db_->Put(DbPath::Parse(s.path), s.value);
    auto got = db_->Get(DbPath::Parse(s.read));
    EXPECT_EQ(got.value_or(json()), s.expect);
    EXPECT_EQ(got.has_value(), !s.expect.is_null());
    const std::int64_t counted = CountedBytes("p");
    EXPECT_EQ(counted, FreshBytes("p"));
    if (std::string(s.path).rfind("users/q", 0) != 0) {
      EXPECT_EQ(CountedBytes("q"), q_before);
    }
  }
  EXPECT_EQ(CountedBytes("p"), 0);
  EXPECT_GT(CountedBytes("q"), 0);
}

// A write that fails rolls back only its own rows and its own byte changes.
TEST_P(TreeWritesTest, AFailedWriteChangesNeitherTheTreeNorTheCount) {
  db_->Put(DbPath::Parse("users/p/A"), {{"x", "kept"}});
  const std::int64_t before = CountedBytes("p");
  EXPECT_THROW(db_->Transact([](DbTxn& txn) {
    txn.Put(DbPath::Parse("users/p/A/x/deeper"), "gone");
    txn.Put(DbPath::Parse("users/p/B"), std::string(500, 'b'));
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_EQ(*db_->Get(DbPath::Parse("users/p/A")), json({{"x", "kept"}}));
  EXPECT_FALSE(db_->Get(DbPath::Parse("users/p/B")));
  EXPECT_EQ(CountedBytes("p"), before);
  EXPECT_EQ(FreshBytes("p"), before);
}

KHELA_ON_EACH_STORE(TreeWritesTest);

}  // namespace
}  // namespace khela
