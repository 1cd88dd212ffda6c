/*
 * Picks the clip by CanTurn's value at the call, which ReciveData recomputes every update.
 */
#include "online/data_transfer.h"

#include "board/sound_player.h"
#include "online/recive_data.h"

namespace khela {

void DataTransfer::PlaySound() { PlaySfx(engine(), ReciveData::CanTurn ? MyTurn : OppTurn); }

}  // namespace khela
