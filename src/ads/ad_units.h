#pragma once
// The game's way to its AdService (the units' placement names are the wire's,
// platform/services/wire/ads.h).
namespace khela {

class AdService;
class Engine;

// The engine's ad service (GameServices::ads), or null when there is none.
AdService* AdsOf(Engine& engine);

}  // namespace khela
