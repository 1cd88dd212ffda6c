#pragma once
// A fresh folder under the system's temporary directory for one test, removed with
// everything in it afterwards. Header-only, so tests that link nothing else can use it.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace khela::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "khela-server-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace khela::testing
