/*
 * Claims a referral code in three stages. OnCreate checks the services and then sets DBreference,
 * which both routines wait for before they go on. A button press cleans the code and starts
 * GetCoinData, which looks for an earlier claim under the player's own node, and only then does
 * GetCoin send the claim over the service channel. Outcomes reach the player through Say, which
 * does nothing without a label.
 */
#include "accounts/referral.h"

#include <nlohmann/json.hpp>

#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace khela {

void Referral::OnCreate() {
  GameServices& services = engine().Get<GameServices>();
  if (!services.auth || !services.database) {
    // No server for this run (--offline, or headless without --server): nothing failed.
    Log::Debug("No server for this run: the start-up check is skipped");
    return;
  }
  Task<DependencyStatus> check = services.auth->CheckDependencies();
  // The answer may come after this component is destroyed, so the callback holds a Ref and tests
  // it before touching any member.
  Ref<Referral> self(this);
  check.OnComplete([self](const Task<DependencyStatus>& t) {
    if (!self) return;
    // The result is read only from a successful task; a faulted or cancelled one counts as Failed.
    DependencyStatus status = t.IsCompletedSuccessfully() ? t.Result() : DependencyStatus::Failed;
    if (status != DependencyStatus::Available) {
      Log::Error(std::string("Could not resolve all dependencies: ") + ToString(status));
      return;
    }
    Log::Debug("Setting up the referral database");
    self->DBreference = self->engine().Get<GameServices>().database->RootReference();
  });
}

void Referral::Say(const std::string& text) {
  if (ReferralMessage) ReferralMessage->text = text;
}

void Referral::GetCoin() {
  // CODE is rebuilt on each press, so "12 34" becomes "1234" and nothing remains from the last
  // try.
  CODE.clear();
  for (char c : ReferralCode ? ReferralCode->text() : std::string())
    if (c != ' ') CODE += c;
  std::string own = engine().Get<SaveStore>().GetString(save_keys::kPlayerId);
  // Tested before the own-code comparison, so an empty field can never match an empty stored id.
  if (CODE.empty()) return;
  if (CODE == own) {
    Say("That is your own code");
    return;
  }
  StartRoutine(GetCoinData(CODE));
}

// The id is passed by value because the routine runs on over later frames, while another press may
// rewrite CODE.
Routine Referral::GetCoinData(std::string OtherID) {
  while (!DBreference.valid()) co_await NextFrame();
  std::string own = engine().Get<SaveStore>().GetString(save_keys::kPlayerId);
  Task<DataSnapshot> read = DBreference.Child(wire::players::kUsers).Child(own).Child(wire::players::kReferredPlayer).GetValue();
  co_await Done(read);
  if (read.IsFaulted()) {
    Log::Warning(read.error().message);
    co_return;
  }
  // Claimed codes are the child names under the player's referred node, so finding the child is
  // enough and its value is not read.
  if (read.Result().HasChild(OtherID)) {
    Log::Debug("ALREADY GET COIN");
    Say("You have already claimed this code");
    co_return;
  }
  Log::Debug("GETTING COIN");
  StartRoutine(GetCoin(OtherID, own));
}

Routine Referral::GetCoin(std::string OtherID, [[maybe_unused]] std::string MyID) {  // the server knows who asks
  while (!DBreference.valid()) co_await NextFrame();
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  if (!channel) co_return;
  Task<nlohmann::json> claim = channel->CallOnce(wire::players::kReferralOp, {{wire::players::kCode, OtherID}});
  co_await Done(claim);
  if (claim.IsCompletedSuccessfully()) {
    Say("You and your friend got 15 coins");
    co_return;
  }
  Log::Warning("Referral refused: " + claim.error().message);
  // The claim can still meet 409 after the earlier read found nothing, for example when the same
  // code was claimed in between. For 422 the server's own text is shown to the player.
  switch (claim.error().code) {
    case 404: Say("No player has this code"); break;
    case 409: Log::Debug("ALREADY GET COIN"); Say("You have already claimed this code"); break;
    case 422: Say(claim.error().message); break;
    default: Say("The code could not be claimed. Try again."); break;
  }
}

}  // namespace khela
