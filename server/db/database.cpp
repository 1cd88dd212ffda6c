/*
 * Keeps, per thread, which Deferral is open, and folds the outcomes of the commits it joined into
 * one callback. Opening a scope sets a thread-local pointer and remembers the one before, so
 * scopes nest like a stack and must be closed on their own thread, innermost first; a Settled
 * hides the pointer for its lifetime. A store asks OpenDeferral whether a top-level write may
 * return early and records the commit with Defer, then OnDurable counts those commits down through
 * WhenCommitted.
 */
#include "server/db/database.h"

#include <mutex>

namespace khela {

namespace {
thread_local Database::Deferral* tDeferral = nullptr;

// The outcome of several commits together: stored only when each was.
CommitOutcome Worse(CommitOutcome a, CommitOutcome b) {
  // Unknown outranks failed: "failed" promises that nothing was stored, which a mix of kFailed and
  // kUnknown cannot promise.
  if (a == CommitOutcome::kUnknown || b == CommitOutcome::kUnknown) return CommitOutcome::kUnknown;
  if (a == CommitOutcome::kFailed || b == CommitOutcome::kFailed) return CommitOutcome::kFailed;
  return CommitOutcome::kStored;
}
}  // namespace

void ThrowFor(CommitOutcome outcome) {
  switch (outcome) {
    case CommitOutcome::kStored: return;
    case CommitOutcome::kFailed: throw CommitFailed("the write was not stored: its commit failed");
    case CommitOutcome::kUnknown:
      throw CommitOutcomeUnknown("the write's outcome is unknown: the store was lost while it committed");
  }
}

void Database::Put(const DbPath& path, const nlohmann::json& value) {
  Transact([&](DbTxn& txn) { txn.Put(path, value); });
}

Database::Deferral* Database::OpenDeferral() const {
  Deferral* d = tDeferral;
  // A scope opened for another store does not count, so a write to this one still waits for its
  // commit.
  return d && &d->db_ == this && !d->closed_ ? d : nullptr;
}

void Database::Defer(Deferral& deferral, PendingCommit commit, const std::vector<DbPath>& written) {
  deferral.commits_.push_back(std::move(commit));
  deferral.written_.insert(deferral.written_.end(), written.begin(), written.end());
}

Database::Settled::Settled() : deferral_(tDeferral) { tDeferral = nullptr; }

Database::Settled::~Settled() { tDeferral = deferral_; }

Database::Deferral::Deferral(Database& db) : db_(db), previous_(tDeferral) { tDeferral = this; }

Database::Deferral::~Deferral() {
  if (!closed_) tDeferral = previous_;
}

void Database::Deferral::OnDurable(std::function<void(CommitOutcome, const std::vector<DbPath>&)> done) {
  // Closed before any completion is registered, so a Transact that `done` makes on this thread no
  // longer joins this scope.
  if (!closed_) {
    tDeferral = previous_;
    closed_ = true;
  }
  struct Join {
    std::mutex mu;
    std::size_t left = 0;
    CommitOutcome outcome = CommitOutcome::kStored;
    std::function<void(CommitOutcome, const std::vector<DbPath>&)> done;
    std::vector<DbPath> written;
  };
  auto join = std::make_shared<Join>();
  // With no commits, one call with a null commit brings the count from 1 to 0, so `done` still
  // runs.
  join->left = commits_.empty() ? 1 : commits_.size();
  join->done = std::move(done);
  join->written = std::move(written_);
  auto finish = [join](CommitOutcome outcome) {
    {
      std::lock_guard lock(join->mu);
      join->outcome = Worse(join->outcome, outcome);
      // With three commits the count goes 2, 1, 0; only the last one gets past here, and it calls
      // `done` with the mutex released.
      if (--join->left > 0) return;
    }
    join->done(join->outcome, join->written);
  };
  if (commits_.empty()) db_.WhenCommitted(nullptr, finish);
  for (const auto& commit : commits_) db_.WhenCommitted(commit, finish);
  commits_.clear();
}

}  // namespace khela
