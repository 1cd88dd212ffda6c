/*
 * Gives fixed display text for the dependency-check outcome and the link state.
 */
#include "platform/services/auth.h"
#include "platform/services/service_channel.h"

namespace khela {

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::Unreachable: return "Unreachable";
    case DependencyStatus::Failed: return "Failed";
  }
  // Reached only by a value outside the enum, which then reads as a failure; the link-state
  // version falls back to "Closed" in the same way.
  return "Failed";
}

const char* ToString(LinkState state) {
  switch (state) {
    case LinkState::Idle: return "Idle";
    case LinkState::Connecting: return "Connecting";
    case LinkState::Open: return "Open";
    case LinkState::Closed: return "Closed";
  }
  return "Closed";
}

}  // namespace khela
