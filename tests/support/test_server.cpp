/*
 * Runs a server core on a temporary folder, a clock the test moves and a fixed seed, and reads its
 * database and outbox directly. The clock callback and the link factory both capture the
 * TestServer, so neither may be used after it is gone. Members are destroyed in reverse order,
 * which ends the core before its clock and its folder.
 */
#include "support/test_server.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/db/database.h"
#include "server/db/path.h"
#include "server/program/core_assembly.h"

namespace khela {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "khela-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so the path is taken only afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestServer::TestServer() {
  ServerConfig config;
  config.data_dir = dir_.path() / "server";
  config.public_url = "http://127.0.0.1:7350";
  config.now_ms = [this] { return now_.load(); };
  config.random_seed = 42;
  config.minimum_password_cost = true;
  core_ = AssembleCore(std::move(config));
}

TestServer::~TestServer() = default;

TransportFactory TestServer::Links() {
  return [this]() -> std::unique_ptr<Transport> {
    // The refusing flag is read as each link is made, so changing it leaves open links alone.
    auto t = std::make_unique<InProcessTransport>(*core_, refusing_);
    // Not owned: the pointer is good only while the caller keeps the link.
    last_ = t.get();
    ++made_;
    return t;
  };
}

void TestServer::OperatorSet(const std::string& path, const nlohmann::json& value) {
  core_->database().Put(DbPath::Parse(path), value);
}

nlohmann::json TestServer::OperatorGet(const std::string& path) {
  auto v = core_->database().Get(DbPath::Parse(path));
  // A path with no value reads as JSON null.
  return v ? *v : nlohmann::json();
}

std::vector<std::string> TestServer::Outbox(const std::string& kind) const {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list rather than an exception.
  for (auto& e : std::filesystem::directory_iterator(dir_.path() / "server" / "outbox" / kind, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  // Files are numbered in the order they were written.
  auto number = [](const std::filesystem::path& p) {
    // Compared as numbers, "9" comes before "10". A stem with anything but digits counts as 0, so
    // such files come first, sorted among themselves by path.
    const std::string stem = p.stem().string();
    return stem.find_first_not_of("0123456789") == std::string::npos && !stem.empty() ? std::stoull(stem) : 0ull;
  };
  std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
    return number(a) != number(b) ? number(a) < number(b) : a < b;
  });
  std::vector<std::string> out;
  for (auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

}  // namespace khela
