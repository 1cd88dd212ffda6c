#pragma once
// Which scene the app starts in.
#include <string>
#include <string_view>

namespace khela {

class Engine;

// `choice` is a build index ("9") or a scene name ("Demo"); empty picks the lowest
// registered index. -1, with the reason in `error`, when no such scene is registered.
int ChooseScene(const Engine& engine, std::string_view choice, std::string& error);

}  // namespace khela
