/*
 * Spreads connections over a fixed set of event loops by live counts: Pick chooses a loop, a Hold
 * on it raises its count until dropped, and Run blocks until every loop has ended.
 */
#include "server/http/io_contexts.h"

#include <algorithm>
#include <thread>

namespace khela {

IoContexts::IoContexts(int threads)
    : counts_(std::make_shared<std::vector<std::atomic<std::size_t>>>(static_cast<std::size_t>(std::max(1, threads)))) {
  for (std::size_t i = 0; i < counts_->size(); ++i) loops_.push_back(std::make_unique<Loop>());
}

IoContexts::~IoContexts() {
  for (auto& l : loops_) l->work.reset();
  for (auto& l : loops_) l->context.ShutdownServices();
}

std::size_t IoContexts::Pick() {
  const std::size_t n = loops_.size();
  const std::size_t start = next_.fetch_add(1, std::memory_order_relaxed) % n;
  std::size_t best = start;
  std::size_t least = Load(start);
  // Only a strictly smaller load moves the choice, so the rotating start settles ties: loads 2, 1,
  // 1 give loop 1 from start 0 and loop 2 from start 2.
  for (std::size_t k = 1; k < n && least > 0; ++k) {
    std::size_t i = (start + k) % n;
    std::size_t load = Load(i);
    if (load < least) {
      best = i;
      least = load;
    }
  }
  return best;
}

std::shared_ptr<void> IoContexts::Hold(std::size_t i) {
  // The deleter shares the counts, so a hold may outlive this object.
  auto counts = counts_;
  (*counts)[i].fetch_add(1, std::memory_order_relaxed);
  return std::shared_ptr<void>(nullptr, [counts, i](void*) { (*counts)[i].fetch_sub(1, std::memory_order_relaxed); });
}

void IoContexts::Run() {
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) threads.emplace_back([this, i] { loops_[i]->context.run(); });
  loops_.front()->context.run();
  for (auto& t : threads) t.join();
}

void IoContexts::StopAll() {
  for (auto& l : loops_) l->context.stop();
}

}  // namespace khela
