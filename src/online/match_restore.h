#pragma once
// After a restart within a match seat's held time the room client takes the seat back
// (RoomClient::matchRestored): this opens the match screen for it, the duel or the board
// match (of the stake and size kept from the last run), whose start replays what the
// match did so far.
namespace khela {

class Engine;
class RoomClient;

// Call once, for the app's room client (it turns on RoomClient::KeepSeatsAcrossRestarts);
// both must outlive the engine's scenes.
void OpenRestoredMatches(Engine& engine, RoomClient& rooms);

}  // namespace khela
