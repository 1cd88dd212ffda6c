#include "platform/services/auth.h"

namespace khela {

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::Unreachable: return "Unreachable";
    case DependencyStatus::IncompatibleServer: return "IncompatibleServer";
    case DependencyStatus::Failed: return "Failed";
  }
  return "Failed";
}

}  // namespace khela
