/*
 * Plays one of two clips when a turn ends, chosen by the canTurn flag as ReciveData last left it
 * at that moment.
 */
#include "online/data_transfer.h"

#include "board/sound_player.h"
#include "match/turn_manager.h"
#include "online/recive_data.h"

namespace khela {

void DataTransfer::Watch(TurnManager& turnManager) {
  // The Ref gives null once this component is gone, so a later turn end plays nothing.
  Ref<DataTransfer> self(this);
  turnManager.onTurnEnds.Add([self] {
    if (DataTransfer* transfer = self.get()) transfer->PlaySound();
  });
}

void DataTransfer::PlaySound() { PlaySfx(engine(), ReciveData::CanTurn(engine()) ? MyTurn : OppTurn); }

}  // namespace khela
