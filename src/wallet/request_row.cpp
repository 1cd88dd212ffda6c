/*
 * Runs the console's request rows, from filling their labels to sending the administrator's
 * decision. SetInfo supplies the record and the key, OnStart shows the record and starts
 * LoadSummary, and the reply reaches the row through the virtual ShowSummary. Decide guards
 * against a second decision and starts Deciding, which either destroys the row or leaves it ready
 * for another try. Deposit and withdrawal rows differ only in their labels and in which summary
 * flag lights their mark.
 */
#include "wallet/request_row.h"

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/lang/language.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/requests.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "wallet/get_request_info.h"
#include "wallet/request_coin.h"
#include "wallet/with_draw_container.h"

namespace khela {

void ShowFlag(Toggle* toggle, bool on) {
  if (!toggle) return;
  // Set without notifying, so filling in a row does not run the toggle's change handlers.
  toggle->SetIsOnWithoutNotify(on);
  toggle->interactable = false;
}

void RequestRow::OnStart() {
  if (!getRequest)
    if (GameObject* console = engine().Find(kConsoleObject)) getRequest = console->GetComponent<GetRequestInfo>();
  if (getRequest) DBreference = getRequest->DBreference;
  // Comes before the summary is asked for: ShowRecord hides the mark that ShowSummary may turn on,
  // and the record can be read while the reply is awaited.
  ShowRecord();
  if (Balance) Balance->text = "Balance: ...";
  StartRoutine(LoadSummary());
}

void RequestRow::RefreshSummary() { StartRoutine(LoadSummary()); }

void RequestRow::SetProblem(const std::string& problem) {
  // Kept as well as shown, because Decide tests problem_ itself and does not depend on the button
  // being disabled.
  problem_ = problem;
  if (Status) Status->text = problem.empty() ? std::string() : "Cannot be accepted: " + problem;
  if (Accept) Accept->interactable = problem.empty();
}

Routine RequestRow::LoadSummary() {
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  if (!channel) co_return;
  // key_ is filled by SetInfo, which therefore has to run before the row starts; otherwise the
  // question goes out with an empty id.
  Task<nlohmann::json> asked = channel->Call(wire::requests::kPlayerSummaryOp, {{wire::requests::kPlayer, key_}});
  co_await Done(asked);
  // On failure summary_ keeps its earlier value and ShowSummary is not called, so the row's mark
  // stays as it was.
  if (!asked.IsCompletedSuccessfully()) {
    if (Balance) Balance->text = "Balance unknown";
    if (Ledger) Ledger->text = asked.error().message;
    co_return;
  }
  summary_ = ReadPlayerSummary(asked.Result());
  ShowSummary();
}

void RequestRow::ShowSummary() {
  if (Balance) Balance->text = summary_.known ? "Balance: " + std::to_string(summary_.balance) : "No balance stored";
  if (!Ledger) return;
  Language& language = engine().Get<Language>();
  if (language.current() == LanguageId::English) {
    Ledger->text = LedgerText(summary_, kLedgerLines);
    return;
  }
  // Each line in the reader's words and digits (the label shows its text as it is).
  std::string text;
  for (size_t i = 0; i < summary_.lines.size() && i < kLedgerLines; ++i) {
    const LedgerLine& l = summary_.lines[i];
    if (!text.empty()) text += '\n';
    // The sign is written here and Amount gets the size alone: -200 gives "-" and then 200 in the
    // reader's digits. Zero gets no sign.
    text += (l.delta > 0 ? "+" : l.delta < 0 ? "-" : "") + language.Amount(l.delta < 0 ? -l.delta : l.delta) + "  " +
            language.Localize(LedgerReasonWords(l.reason));
  }
  Ledger->text = text.empty() ? language.Localize("No ledger rows") : text;
}

void RequestRow::Decide(const char* op, bool accept) {
  // A problem blocks accepting only; a malformed request can still be refused, which is how it
  // leaves the list.
  if (deciding_ || (accept && !problem_.empty())) return;
  // Set before the routine starts, so a second press finds the decision already running.
  deciding_ = true;
  StartRoutine(Deciding(op, accept));
}

// op is taken by value because the coroutine uses it after the wait, when a reference to the
// caller's string could be gone.
Routine RequestRow::Deciding(std::string op, bool accept) {
  GameObject* loading = getRequest ? getRequest->Loading : nullptr;
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  std::string why = "no connection";
  if (channel) {
    if (loading) loading->SetActive(true);
    Task<nlohmann::json> decided = channel->CallOnce(op, {{wire::requests::kPlayer, key_}, {wire::requests::kAccept, accept}});
    co_await Done(decided);
    if (loading) loading->SetActive(false);
    if (decided.IsCompletedSuccessfully()) {
      Log::Info(op + (accept ? ": accepted" : ": refused"));
      deciding_ = false;
      engine().Destroy(gameObject());
      co_return;
    }
    // Replaces the "no connection" text, which stays only when there was no channel to call.
    why = decided.error().message;
  }
  // Cleared on failure so that the administrator can decide again.
  deciding_ = false;
  Log::Warning(op + " failed: " + why);
  if (Status) Status->text = "Not decided: " + why;
}

void RequestCoin::SetInfo(DepositInfo record) {
  depositInfo = std::move(record);
  // Read from the member, since record has been moved from.
  key_ = depositInfo.PlayerID;
}

void RequestCoin::ShowRecord() {
  if (PlayerID) PlayerID->text = depositInfo.PlayerID;
  if (m_PhoneNumber) m_PhoneNumber->text = depositInfo.m_PhoneNumber;
  if (m_Amount) m_Amount->text = std::to_string(depositInfo.m_Amount);
  if (Transaction) Transaction->text = depositInfo.m_Transaction;
  ShowFlag(m_haveBkash, depositInfo.m_ByBkash);
  ShowFlag(m_HaveNagad, depositInfo.m_ByNagad);
  SetProblem(depositInfo.problem);
  if (SeenMark) SeenMark->gameObject().SetActive(false);  // until the summary says
}

void RequestCoin::ShowSummary() {
  // The base fills the balance and ledger labels; an override that left this call out would keep
  // "Balance: ..." on the row.
  RequestRow::ShowSummary();
  if (SeenMark) SeenMark->gameObject().SetActive(summary_.referenceSeen);
}

void WithDrawContainer::SetInfo(WindrawInfo record) {
  info = std::move(record);
  key_ = info.PlayerID;
}

void WithDrawContainer::ShowRecord() {
  if (m_PlayerID) m_PlayerID->text = info.PlayerID;
  if (m_PhoneNumber) m_PhoneNumber->text = info.m_PhoneNumber;
  if (m_Amount) m_Amount->text = std::to_string(info.m_Amount);
  ShowFlag(m_haveBkash, info.m_haveBkash);
  ShowFlag(m_HaveNagad, info.m_HaveNagad);
  if (Flag) Flag->gameObject().SetActive(false);
  SetProblem(info.problem);
}

void WithDrawContainer::ShowSummary() {
  RequestRow::ShowSummary();
  // Shown when the flag is false. ReadPlayerSummary reads an absent flag as true, so the mark
  // needs an explicit mismatch from the server.
  if (Flag) Flag->gameObject().SetActive(!summary_.ledgerMatches);
}

}  // namespace khela
