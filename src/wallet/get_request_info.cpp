/*
 * Keeps two paged lists of rows in step with child events from the database. InitializeDatabase
 * ends the previous console's listeners and attaches its own pair; each event then drops the
 * player's old row, builds a new one unless the record was removed, and ends in ShowEmpty, which
 * sets the empty labels and lays out both pages. The maps are keyed by player id, which fixes the
 * row order and lets a change on one list refresh the same player's row on the other.
 */
#include "wallet/get_request_info.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/requests.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/text.h"
#include "wallet/request_coin.h"
#include "wallet/request_info.h"
#include "wallet/request_row.h"
#include "wallet/with_draw_container.h"

namespace khela {

namespace {
// The lists' listeners of the last console opened. They are not ended when the console
// goes (when the app ends, the connection is already gone by then): the next console
// ends them before it listens, so at most one console's pair is live, and they call
// nothing once their console is gone.
struct ConsoleListeners {
  explicit ConsoleListeners(Engine&) {}
  CloudDatabase* db = nullptr;
  std::vector<ValueListenerId> ids;
};
}  // namespace

void GetRequestInfo::InitializeDatabase() {
  CloudDatabase* db = engine().Get<GameServices>().database;
  if (!db) return;
  ConsoleListeners& kept = engine().Get<ConsoleListeners>();
  // An id means something just to the database that issued it, so after a change of database the
  // old ids are forgotten instead of being passed to the new one.
  if (kept.db == db)
    for (ValueListenerId id : kept.ids) db->Unlisten(id);
  kept.ids.clear();
  kept.db = db;
  db->SetPersistenceEnabled(false);
  DBreference = db->RootReference();
  Ref<GetRequestInfo> self(this);
  // Child listeners: a new request costs one small event, not the whole list again.
  ValueListenerId depositListener = DBreference.Child(wire::requests::kDepositList).AddChildListener(
      [self](ChildEvent e, const DataSnapshot& s) {
        if (self) self->DepositChanged(e, s);
      },
      [](const Error& e) { Log::Warning("Getting CoinRequest failed for " + e.message); });
  ValueListenerId withdrawListener = DBreference.Child(wire::requests::kWithdrawalList).AddChildListener(
      [self](ChildEvent e, const DataSnapshot& s) {
        if (self) self->WithdrawalChanged(e, s);
      },
      [](const Error& e) { Log::Warning("Getting WithDraw failed fot " + e.message); });
  kept.ids = {depositListener, withdrawListener};
  // A list without requests sends no child event, so the empty labels and pagers are set here
  // once.
  ShowEmpty();
}

// The entry is erased even when its row object is already gone, so the result tells whether the
// player was listed, not whether a row was destroyed.
bool GetRequestInfo::Drop(std::map<std::string, Shown>& rows, const std::string& player) {
  auto it = rows.find(player);
  if (it == rows.end()) return false;
  if (it->second.row) it->second.row->engine().Destroy(it->second.row->gameObject());
  rows.erase(it);
  return true;
}

void GetRequestInfo::Refresh(const std::string& player, std::map<std::string, Shown>& rows) {
  auto it = rows.find(player);
  if (it != rows.end() && it->second.row) it->second.row->RefreshSummary();
}

// For a player not listed yet Drop returns false and the other list is left alone. If "p7" has a
// row on both lists and the deposit is removed, the deposit row goes and p7's withdrawal row
// reloads its summary.
void GetRequestInfo::DepositChanged(ChildEvent event, const DataSnapshot& child) {
  // A changed record's row is made anew; a request that went was decided, so the
  // player's other row shows the new balance and ledger.
  if (Drop(deposits_, child.Key())) Refresh(child.Key(), withdrawals_);
  if (event != ChildEvent::Removed && DepositContrainer && DepositWinndeo) {
    DepositInfo info = ReadDepositInfo(child.Key(), child.Value());
    Log::Debug("Deposit request of " + std::to_string(info.m_Amount) + " coins");
    RequestCoin& row = DepositWinndeo(*DepositContrainer);
    row.getRequest = this;
    row.SetInfo(std::move(info));
    deposits_[child.Key()] = {Ref<RequestRow>(&row)};
  }
  ShowEmpty();
}

// The same steps with the lists swapped: a withdrawal that changes or goes refreshes the player's
// deposit row.
void GetRequestInfo::WithdrawalChanged(ChildEvent event, const DataSnapshot& child) {
  if (Drop(withdrawals_, child.Key())) Refresh(child.Key(), deposits_);
  if (event != ChildEvent::Removed && WithdrawContrainer && WitDrawReWinndeo) {
    WindrawInfo info = ReadWindrawInfo(child.Key(), child.Value());
    Log::Debug("Withdraw request of " + std::to_string(info.m_Amount) + " coins");
    WithDrawContainer& row = WitDrawReWinndeo(*WithdrawContrainer);
    row.getRequest = this;
    row.SetInfo(std::move(info));
    withdrawals_[child.Key()] = {Ref<RequestRow>(&row)};
  }
  ShowEmpty();
}

void GetRequestInfo::ShowEmpty() {
  if (DepositEmpty) DepositEmpty->SetActive(deposits_.empty());
  if (WithdrawEmpty) WithdrawEmpty->SetActive(withdrawals_.empty());
  ShowPage(deposits_, depositPager);
  ShowPage(withdrawals_, withdrawPager);
}

void GetRequestInfo::ShowPage(std::map<std::string, Shown>& rows, Pager& pager) {
  // A rowsPerPage of 0 is taken as 1, as it divides below.
  size_t per = std::max<size_t>(rowsPerPage, 1);
  // Rounds up: 7 rows at 3 per page give (7 + 3 - 1) / 3 = 3 pages. An empty list still has one
  // page, so pages - 1 cannot wrap below zero.
  size_t pages = std::max<size_t>((rows.size() + per - 1) / per, 1);
  // Pulls the page back when rows went: on index 2 of 3 pages, a drop from 7 rows to 6 leaves 2
  // pages and index 1.
  pager.page = std::min(pager.page, pages - 1);
  size_t index = 0;
  for (auto& [key, shown] : rows) {
    RequestRow* row = shown.row.get();
    if (!row) continue;
    // index counts from 0 in key order: at 3 per page, rows 3 to 5 divide to 1, the second page.
    bool on = index++ / per == pager.page;
    // Hidden in place: a row off the page keeps its routines (its summary, a decision).
    CanvasGroup& group = row->gameObject().GetComponent<CanvasGroup>()
                             ? *row->gameObject().GetComponent<CanvasGroup>()
                             : row->gameObject().AddComponent<CanvasGroup>();
    // Alpha hides the row, while the two flags keep an invisible row from taking input; OnPage
    // reads `interactable` back.
    group.alpha = on ? 1 : 0;
    group.interactable = on;
    group.blocksRaycasts = on;
    LayoutElement& layout = row->gameObject().GetComponent<LayoutElement>()
                                ? *row->gameObject().GetComponent<LayoutElement>()
                                : row->gameObject().AddComponent<LayoutElement>();
    // Takes a hidden row out of the container's layout, so it leaves no gap between the shown
    // ones.
    layout.ignoreLayout = !on;
  }
  if (pager.bar) pager.bar->SetActive(pages > 1);
  if (pager.label) pager.label->text = "Page " + std::to_string(pager.page + 1) + " of " + std::to_string(pages);
}

void GetRequestInfo::TurnDeposits(int by) {
  // A step back from page 0 stays there, since the unsigned index would wrap to a huge value that
  // ShowPage cuts to the last page. A step past the end is left for ShowPage to cut back.
  depositPager.page = by < 0 && depositPager.page == 0 ? 0 : depositPager.page + by;
  ShowPage(deposits_, depositPager);
}

void GetRequestInfo::TurnWithdrawals(int by) {
  withdrawPager.page = by < 0 && withdrawPager.page == 0 ? 0 : withdrawPager.page + by;
  ShowPage(withdrawals_, withdrawPager);
}

// Reads the state ShowPage left behind; a row without a CanvasGroup has not been paged yet and
// counts as shown.
bool GetRequestInfo::OnPage(const RequestRow& row) {
  const CanvasGroup* group = row.gameObject().GetComponent<CanvasGroup>();
  return !group || group->interactable;
}

RequestCoin* GetRequestInfo::deposit(const std::string& id) const {
  auto it = deposits_.find(id);
  // The cast holds because DepositChanged stores nothing but RequestCoin rows in this map. The
  // result is also null when the entry's row object is gone.
  return it == deposits_.end() ? nullptr : static_cast<RequestCoin*>(it->second.row.get());
}

WithDrawContainer* GetRequestInfo::withdrawal(const std::string& id) const {
  auto it = withdrawals_.find(id);
  return it == withdrawals_.end() ? nullptr : static_cast<WithDrawContainer*>(it->second.row.get());
}

}  // namespace khela
