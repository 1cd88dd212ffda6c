#pragma once
// A fuzz target's data folder: in memory (/dev/shm) where it can be, removed when the run
// ends. What lives in it is made once per run and never destroyed: at exit the thread's
// statement cache is already gone, so a database must not close then; the folder is
// removed with its files still open.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path FuzzScratchFolder(const char* name) {
  static std::filesystem::path folder;
  const std::filesystem::path base =
      ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  std::string pattern = (base / (std::string("khela-fuzz-") + name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) std::abort();
  folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return folder;
}
