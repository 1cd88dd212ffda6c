/*
 * A bus whose calls all do nothing: Start drops its handlers, so none ever runs and Stop has
 * nothing to wait for.
 */
#include "server/bus/change_bus.h"

namespace khela {

namespace {

class SingleNodeBus : public ChangeBus {
 public:
  void Start(OnRemote, OnMissed, OnEnded) override {}
  void Publish(const std::vector<DbPath>&) override {}
  void PublishEnded(const SessionEnd&) override {}
  void Stop() override {}
};

}  // namespace

std::unique_ptr<ChangeBus> MakeSingleNodeBus() { return std::make_unique<SingleNodeBus>(); }

}  // namespace khela
