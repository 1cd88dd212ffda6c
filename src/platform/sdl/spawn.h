#pragma once
// Starting a helper program (the system's opener) without a shell: the program and its
// arguments are passed as a vector, so no character of an argument is ever interpreted.
#include <string>
#include <vector>

namespace khela {

// Starts argv[0] (looked up on PATH) with the given arguments, detached: the caller
// never waits for it and it leaves no zombie behind. True once the program has been
// executed; false (with the reason in `error`) when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace khela
