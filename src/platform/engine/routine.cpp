#include "platform/engine/routine.h"

#include <exception>
#include <string>

#include "platform/log/log.h"

namespace khela {

void Routine::promise_type::unhandled_exception() {
  // A failing routine ends; the game goes on and the log says why.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed");
  }
}

}  // namespace khela
