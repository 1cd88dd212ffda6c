#pragma once
// The interstitial and banner units that the menu and the match scene carry; the first
// of each stays across scenes and later copies remove themselves.
namespace khela {

class Engine;

void BuildAdUnits(Engine& engine);

}  // namespace khela
