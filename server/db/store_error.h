#pragma once
// How a store answers a commit that did not end well. A failed commit stored
// none of its writes; a commit whose outcome is unknown (the link to the store
// died while it committed) may or may not have stored them, and is never told
// as either.
#include <stdexcept>
#include <string>

namespace khela {

enum class CommitOutcome { kStored, kFailed, kUnknown };

struct CommitFailed : std::runtime_error {
  explicit CommitFailed(const std::string& what) : std::runtime_error(what) {}
};

struct CommitOutcomeUnknown : std::runtime_error {
  explicit CommitOutcomeUnknown(const std::string& what) : std::runtime_error(what) {}
};

// Throws the error of an outcome other than kStored.
void ThrowFor(CommitOutcome outcome);

}  // namespace khela
