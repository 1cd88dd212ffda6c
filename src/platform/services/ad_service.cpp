/*
 * Maps the ad enums to fixed upper-case names through overloads picked by the argument's type. The
 * results point to string literals, so callers never free them and they stay valid for the whole
 * run.
 */
#include "platform/services/ad_service.h"

namespace khela {

// With no default case, a compiler can warn when a new enumerator is left out.
const char* ToString(AdInitError e) {
  switch (e) {
    case AdInitError::Unknown: return "UNKNOWN";
    case AdInitError::InternalError: return "INTERNAL_ERROR";
    case AdInitError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdInitError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the text is the same
  // as for Unknown.
  return "UNKNOWN";
}

const char* ToString(AdLoadError e) {
  switch (e) {
    case AdLoadError::Unknown: return "UNKNOWN";
    case AdLoadError::InitializeFailed: return "INITIALIZE_FAILED";
    case AdLoadError::Internal: return "INTERNAL_ERROR";
    case AdLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdLoadError::NoFill: return "NO_FILL";
    case AdLoadError::Timeout: return "TIMEOUT";
  }
  return "UNKNOWN";
}

const char* ToString(AdShowError e) {
  switch (e) {
    case AdShowError::NotInitialized: return "NOT_INITIALIZED";
    case AdShowError::NotReady: return "NOT_READY";
    case AdShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case AdShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdShowError::NoConnection: return "NO_CONNECTION";
    case AdShowError::AlreadyShowing: return "ALREADY_SHOWING";
    // The init and load enums give this text too, so the string alone does not tell which step
    // failed.
    case AdShowError::Internal: return "INTERNAL_ERROR";
    case AdShowError::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

const char* ToString(AdShowCompletion c) {
  switch (c) {
    case AdShowCompletion::Completed: return "COMPLETED";
    case AdShowCompletion::Skipped: return "SKIPPED";
    case AdShowCompletion::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

}  // namespace khela
