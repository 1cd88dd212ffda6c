// The database holds players' records, password hashes and session tokens: its file and
// its -wal and -shm side files are readable by the server's user only, whatever the umask,
// and a database left readable by an older run is tightened when the server opens it.
#include <sys/stat.h>

#include <fstream>

#include "core_fixture.h"

namespace khela::testing {
namespace {

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat st{};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 0777;
}

void SignUpAndWrite(const std::filesystem::path& dir) {
  ServerConfig c;
  c.data_dir = dir;
  c.minimum_password_cost = true;
  auto assembled = AssembleCore(c);
  ServerCore& core = *assembled;
  Client client(core);
  client.Ok("auth.signUp", {{"email", "modes@example.com"}, {"password", "secret1"}});
  // While the core is open the WAL and its index exist beside the database.
  for (const char* name : {"khela.db", "khela.db-wal", "khela.db-shm"})
    EXPECT_EQ(ModeOf(dir / name) & 077, 0u) << name << " is readable by others: " << std::oct << ModeOf(dir / name);
}

TEST(DataFileModeTest, TheDatabaseAndItsSideFilesAreTheOwnersOnly) {
  const mode_t old = ::umask(022);
  for (bool leftReadable : {false, true}) {
    SCOPED_TRACE(leftReadable ? "a database left readable by an older run" : "a new database");
    ScratchDir dir;
    if (leftReadable) {
      std::ofstream(dir.path() / "khela.db").close();
      ::chmod((dir.path() / "khela.db").c_str(), 0644);
    }
    SignUpAndWrite(dir.path());
  }
  ::umask(old);
}

}  // namespace
}  // namespace khela::testing
