// Database paths, as text and as places in the stored tree. An input whose first byte is
// even is a path's text: whatever it parses to keeps the key rules and limits and prints
// back to text that parses to the same path, and a refusal is a 400 or a 413. An odd first
// byte makes the rest a list of writes and reads on a real database over a few keys
// (nested, siblings whose names sort around "/", player folders): every read returns what
// a plain tree model holds, and a refused write changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "server/core/op.h"
#include "server/db/database.h"
#include "server/db/path.h"
#include "server/db/sqlite/sqlite_database.h"

namespace {

using khela::DbPath;
using khela::OpError;
using nlohmann::json;

void CheckPathText(std::string_view text) {
  DbPath path;
  try {
    path = DbPath::Parse(text);
  } catch (const OpError& e) {
    FUZZ_CHECK(e.code == 400 || e.code == 413, "a refused path is malformed or too long");
    return;
  }
  FUZZ_CHECK(text.size() <= khela::kMaxPathBytes, "a taken path is within the byte limit");
  FUZZ_CHECK(path.size() <= khela::kMaxPathKeys, "a taken path is within the key limit");
  for (const std::string& key : path.keys()) {
    FUZZ_CHECK(key.size() <= khela::kMaxKeyBytes, "a taken key is within its limit");
    FUZZ_CHECK(key.find('/') == std::string::npos && !key.empty() && key != "." && key != "..",
               "a taken key keeps the key rules");
  }
  const std::string printed = path.str();
  DbPath again;
  try {
    again = DbPath::Parse(printed);
  } catch (const OpError&) {
    FUZZ_CHECK(false, "a taken path prints as text that is taken again");
  }
  FUZZ_CHECK(again == path, "parse, print and parse agree");
  FUZZ_CHECK(path.Parent().IsAncestorOrSelf(path) && path.IsAncestorOrSelf(path), "a parent lies above");
  if (!path.IsRoot()) {
    FUZZ_CHECK(path.Parent().Child(path.Key()) == path, "parent and child undo each other");
    FUZZ_CHECK(!path.IsAncestorOrSelf(path.Parent()), "a child never lies above its parent");
  }
}

// The stored tree as plain JSON: only leaves are kept, so an object without any leaf
// below it is no node at all.
json Normal(const json& v) {
  if (!v.is_object()) return v;
  json out = json::object();
  for (const auto& [key, child] : v.items()) {
    json n = Normal(child);
    if (!n.is_null()) out[key] = std::move(n);
  }
  return out.empty() ? json() : out;
}

bool KeysAllowed(const json& v) {
  if (!v.is_object()) return true;
  for (const auto& [key, child] : v.items()) {
    try {
      DbPath::CheckKey(key);
    } catch (const OpError&) {
      return false;
    }
    if (!KeysAllowed(child)) return false;
  }
  return true;
}

void ModelPut(json& root, const DbPath& path, const json& value) {
  if (path.IsRoot()) {
    root = Normal(value);
    if (root.is_null()) root = json::object();
    return;
  }
  std::vector<json*> chain{&root};
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    json& next = (*chain.back())[path[i]];
    if (!next.is_object()) next = json::object();
    chain.push_back(&next);
  }
  json n = Normal(value);
  if (n.is_null()) chain.back()->erase(path.Key());
  else (*chain.back())[path.Key()] = std::move(n);
  // Objects left without leaves are gone.
  for (std::size_t i = chain.size() - 1; i > 0; --i)
    if (chain[i]->empty()) chain[i - 1]->erase(path[i - 1]);
}

std::optional<json> ModelGet(const json& root, const DbPath& path) {
  const json* at = &root;
  for (const std::string& key : path.keys()) {
    if (!at->is_object() || !at->contains(key)) return std::nullopt;
    at = &(*at)[key];
  }
  if (at->is_object() && at->empty()) return std::nullopt;
  return *at;
}

const char* const kKeys[] = {"a", "b", "a b", "a!", "a0", "users", "\xc3\xa9", "p1"};
const char* const kValues[] = {
    "null", "{}", "1", "\"x\"", "true", "[1,{\"a\":2}]", "{\"a\":1,\"b\":{\"c\":null}}", "{\"b\":{}}",
    "{\"a b\":{\"a!\":2.5}}", "{\"\":1}", "{\"a/b\":1}", "{\"..\":1}", "{\"a\":{\"b\":{\"a0\":\"z\"}}}", "-0.0",
};

void RunWrites(const uint8_t* data, size_t size) {
  static khela::Database& db = *new khela::SqliteDatabase(FuzzScratchFolder("db") / "khela.db");
  db.Put(DbPath(), json());
  json model = json::object();
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  for (int ops = 0; i < size && ops < 64; ++ops) {
    const uint8_t op = next();
    std::vector<std::string> keys;
    for (int k = 0, depth = (op >> 1) % 4; k < depth; ++k) keys.push_back(kKeys[next() % std::size(kKeys)]);
    const DbPath path(std::move(keys));
    if (op & 1) {
      const json value = json::parse(kValues[next() % std::size(kValues)]);
      const bool allowed = KeysAllowed(value) && (!path.IsRoot() || value.is_object() || value.is_null());
      bool refused = false;
      try {
        db.Put(path, value);
      } catch (const OpError&) {
        refused = true;
      }
      FUZZ_CHECK(refused == !allowed, "a write is refused exactly when a key breaks the rules");
      if (allowed) ModelPut(model, path, value);
    }
    const std::optional<json> stored = db.Get(path);
    const std::optional<json> expected = ModelGet(model, path);
    FUZZ_CHECK(stored == expected, "a read returns what the tree holds");
  }
  const std::optional<json> all = db.Get(DbPath());
  FUZZ_CHECK(all.value_or(json::object()) == model, "the whole tree is what the writes made it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) CheckPathText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  else RunWrites(data + 1, size - 1);
  return 0;
}
