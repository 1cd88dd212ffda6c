#pragma once
// Keyed room requests of one player run one at a time per key: a repeat that comes
// while the first is still in its room waits for it, then finds the key the first's
// booking kept and answers as the first did, instead of reaching the room logic a
// second time (where it would be refused as out of turn).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace khela::rooms {

class RequestSlots {
 public:
  // Holds the slot of (player, key) for its lifetime; waits while another holds it.
  class Hold {
   public:
    Hold(RequestSlots& slots, std::string player, std::string key)
        : slots_(slots), id_(std::move(player), std::move(key)) {
      std::unique_lock lock(slots_.mu_);
      slots_.freed_.wait(lock, [&] { return !slots_.held_.count(id_); });
      slots_.held_.insert(id_);
    }
    ~Hold() {
      std::lock_guard lock(slots_.mu_);
      slots_.held_.erase(id_);
      slots_.freed_.notify_all();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    RequestSlots& slots_;
    std::pair<std::string, std::string> id_;
  };

  // Keys whose request booked coins in this run of the server: only their repeats
  // need the database's kept answer. The oldest are forgotten past kBooked.
  void NoteBooked(const std::string& player, const std::string& key) {
    std::lock_guard lock(mu_);
    auto id = std::make_pair(player, key);
    if (!booked_.insert(id).second) return;
    order_.push_back(std::move(id));
    if (order_.size() > kBooked) {
      booked_.erase(order_.front());
      order_.pop_front();
    }
  }
  bool Booked(const std::string& player, const std::string& key) {
    std::lock_guard lock(mu_);
    return booked_.count({player, key}) > 0;
  }

  static constexpr std::size_t kBooked = 100000;

 private:
  std::mutex mu_;
  std::condition_variable freed_;
  std::set<std::pair<std::string, std::string>> held_;
  std::set<std::pair<std::string, std::string>> booked_;
  std::deque<std::pair<std::string, std::string>> order_;
};

}  // namespace khela::rooms
