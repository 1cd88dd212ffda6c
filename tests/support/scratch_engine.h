#pragma once
// An Engine whose data folder (its settings and save store) is a fresh scratch folder,
// removed with it. Tests that run side by side in one working folder would otherwise
// read and write one another's settings (a sound switched off, a language chosen):
// use it wherever a test would make a plain Engine.
#include <filesystem>
#include <utility>

#include "platform/engine/engine.h"
#include "support/scratch_dir.h"

namespace khela {

namespace scratch_engine_detail {
// A base, so that the folder exists before the engine and outlives it.
struct DataFolder {
  testing::ScratchDir folder;
};
}  // namespace scratch_engine_detail

class ScratchEngine : private scratch_engine_detail::DataFolder, public Engine {
 public:
  explicit ScratchEngine(EngineOptions options = {}) : Engine(InFolder(std::move(options), folder.path())) {}

 private:
  static EngineOptions InFolder(EngineOptions options, const std::filesystem::path& dir) {
    options.dataDir = dir.string();
    return options;
  }
};

}  // namespace khela
