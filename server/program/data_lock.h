#pragma once
// One server per data folder: DataFolderLock holds an exclusive lock on DIR/khela.lock
// for its lifetime and writes the holder's process id into it. The lock belongs to the
// open file, so the kernel drops it when the process ends, however it ends; a lock file
// left behind by a killed server never blocks the next one.
#include <filesystem>
#include <optional>
#include <string>

namespace khela {

class DataFolderLock {
 public:
  // The lock, or nullopt with `error` saying why (another process holds it, naming its
  // id, or the file cannot be opened).
  static std::optional<DataFolderLock> Take(const std::filesystem::path& data_dir, std::string& error);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&&) = delete;
  DataFolderLock(const DataFolderLock&) = delete;
  ~DataFolderLock();

  static constexpr const char* kFileName = "khela.lock";

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace khela
