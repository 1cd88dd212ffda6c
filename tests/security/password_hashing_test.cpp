// Password hashing cannot be flooded: hashes run on a bounded pool, a full pool
// refuses at once with 503, and requests that must fail are refused before any hash.
#include <future>
#include <thread>

#include "hostile_fixture.h"
#include "server/auth/hash_pool.h"
#include "server/core/metrics.h"

namespace khela::testing {
namespace {

TEST(HashPoolTest, AFullPoolShedsLoadAtOnceWithBusy) {
  HashPool pool(1, 1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::thread running([&] { pool.Run([&] { started.set_value(); released.wait(); }); });
  started.get_future().wait();  // the one worker is busy
  int ran_queued = 0;
  std::thread queued([&] { pool.Run([&] { ++ran_queued; }); });
  while (pool.waiting() < 1) std::this_thread::yield();
  int ran_refused = 0;
  try {
    pool.Run([&] { ++ran_refused; });
    ADD_FAILURE() << "a full pool took one more job";
  } catch (const OpError& e) {
    EXPECT_EQ(e.code, 503);
  }
  EXPECT_EQ(pool.shed(), 1u);
  release.set_value();
  running.join();
  queued.join();
  EXPECT_EQ(ran_queued, 1);
  EXPECT_EQ(ran_refused, 0);
  // What a job throws comes back to its caller.
  EXPECT_THROW(pool.Run([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

class HashingTest : public HostileTest {};

// Requests that must fail are refused by their cheap checks before any hash, so a
// flood of them costs the pool nothing.
TEST_F(HashingTest, RequestsThatMustFailNeverHash) {
  auto hashes = [&] {
    std::string m = core().metrics().Render();
    auto at = m.find("\nkhela_password_hashes_total ");
    EXPECT_NE(at, std::string::npos) << m;
    return at == std::string::npos ? -1 : std::stoll(m.substr(at + 29));
  };
  NewClient().Ok("auth.signUp", {{"email", "taken@example.com"}, {"password", "secret1"}});
  struct Attempt {
    std::string op;
    json args;
    int code;
  };
  const std::vector<Attempt> attempts = {
      {"auth.signUp", {{"email", "taken@example.com"}, {"password", "another1"}}, 8},
      {"auth.signIn", {{"email", "nobody@example.com"}, {"password", "another1"}}, 14},
      {"auth.resetPassword", {{"token", std::string(64, 'a')}, {"password", "another1"}}, 43},
      {"auth.resetPassword", {{"token", ""}, {"password", "another1"}}, 43},
  };
  const long long before = hashes();
  EXPECT_GE(before, 1);  // the sign-up hashed
  for (const auto& a : attempts) EXPECT_EQ(NewClient().Code(a.op, a.args), a.code) << a.op;
  EXPECT_EQ(hashes(), before);
  EXPECT_EQ(NewClient().Code("auth.signIn", {{"email", "taken@example.com"}, {"password", "wrong-1"}}), 12);
  EXPECT_EQ(hashes(), before + 1);
}

}  // namespace
}  // namespace khela::testing
