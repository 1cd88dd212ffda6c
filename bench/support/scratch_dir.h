#pragma once
// Fresh folders under the system's temporary directory for a benchmark's data.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace khela::bench_support {

// Makes a new folder named `prefix` and a unique ending; throws when none can be made.
inline std::string MakeScratchDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// A scratch folder removed with everything in it when this goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) : path_(MakeScratchDir(prefix)) {}
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace khela::bench_support
