/*
 * Handles a seat taken back after a restart: the room's logic kind picks the duel or the online
 * board, and another kind gives the seat up.
 */
#include "online/match_restore.h"

#include "match/game_master.h"
#include "online/online_match.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela {

void OpenRestoredMatches(Engine& engine, RoomClient& rooms) {
  rooms.KeepSeatsAcrossRestarts = true;
  rooms.matchRestored.Add([&engine, &rooms] {
    // The mode is set on GameMaster before the scene loads, so the match screen finds it in place
    // when it starts.
    if (rooms.Logic() == kDuelLogic) {
      GameMaster::Ensure(engine).SetDuel();
    } else if (rooms.Logic() == kBoardLogic) {
      GameMaster::Ensure(engine).SetOnlineBoard();
    } else {
      rooms.LeaveRoom(true);  // no screen of this game plays it
      return;
    }
    Log::Info("Back in the " + rooms.Logic() + " match of the last run, room " + rooms.RoomName() + " as actor " +
              std::to_string(rooms.LocalActorNumber()));
    engine.LoadScene(kMatchSceneIndex);
  });
}

}  // namespace khela
