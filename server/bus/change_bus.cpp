#include "server/bus/change_bus.h"

#include <mutex>
#include <set>

namespace khela {

struct InProcessChangeHub::State {
  std::mutex mu;
  std::set<Member*> members;
};

class InProcessChangeHub::Member : public ChangeBus {
 public:
  explicit Member(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~Member() override { Stop(); }

  void Start(OnRemote on_remote, OnMissed) override {
    std::lock_guard lock(state_->mu);
    on_remote_ = std::move(on_remote);
    state_->members.insert(this);
  }

  void Publish(const std::vector<DbPath>& paths) override {
    // Under the hub's lock, so a member that stops waits for a delivery under way.
    std::lock_guard lock(state_->mu);
    for (Member* m : state_->members)
      if (m != this && m->on_remote_) m->on_remote_(paths);
  }

  void Stop() override {
    std::lock_guard lock(state_->mu);
    state_->members.erase(this);
    on_remote_ = nullptr;
  }

 private:
  std::shared_ptr<State> state_;
  OnRemote on_remote_;
};

std::shared_ptr<InProcessChangeHub> InProcessChangeHub::Make() {
  std::shared_ptr<InProcessChangeHub> hub(new InProcessChangeHub());
  hub->state_ = std::make_shared<State>();
  return hub;
}

std::unique_ptr<ChangeBus> InProcessChangeHub::Join() { return std::make_unique<Member>(state_); }

std::unique_ptr<ChangeBus> MakeSingleNodeBus() { return InProcessChangeHub::Make()->Join(); }

}  // namespace khela
