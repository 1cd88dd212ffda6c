#include "wallet/get_request_info.h"

#include <algorithm>

#include "accounts/game_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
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
  if (kept.db == db)
    for (ValueListenerId id : kept.ids) db->Unlisten(id);
  kept.ids.clear();
  kept.db = db;
  db->SetPersistenceEnabled(false);
  DBreference = db->RootReference();
  Ref<GetRequestInfo> self(this);
  ValueListenerId depositListener = DBreference.Child("CoinRequest").AddValueListener(
      [self](const DataSnapshot& s) {
        if (self) self->DepositsChanged(s);
      },
      [](const Error& e) { Log::Warning("Getting CoinRequest failed for " + e.message); });
  ValueListenerId withdrawListener = DBreference.Child("WithDraw").AddValueListener(
      [self](const DataSnapshot& s) {
        if (self) self->WithdrawalsChanged(s);
      },
      [](const Error& e) { Log::Warning("Getting WithDraw failed fot " + e.message); });
  kept.ids = {depositListener, withdrawListener};
  ShowEmpty();
}

std::vector<std::string> GetRequestInfo::Prune(std::map<std::string, Shown>& rows, const DataSnapshot& list) {
  std::vector<std::string> gone;
  for (auto it = rows.begin(); it != rows.end();) {
    DataSnapshot now = list.Child(it->first);
    bool keep = it->second.row && now.Exists() && now.GetRawJsonValue() == it->second.raw;
    if (keep) {
      ++it;
      continue;
    }
    if (it->second.row) it->second.row->engine().Destroy(it->second.row->gameObject());
    gone.push_back(it->first);
    it = rows.erase(it);
  }
  return gone;
}

void GetRequestInfo::Refresh(const std::vector<std::string>& players, std::map<std::string, Shown>& rows) {
  for (const std::string& id : players) {
    auto it = rows.find(id);
    if (it != rows.end() && it->second.row) it->second.row->RefreshSummary();
  }
}

void GetRequestInfo::DepositsChanged(const DataSnapshot& node) {
  DataSnapshot list = node.Child("List");
  Refresh(Prune(deposits_, list), withdrawals_);
  if (DepositContrainer && DepositWinndeo)
    for (const DataSnapshot& child : list.Children()) {
      if (deposits_.count(child.Key())) continue;
      DepositInfo info = ReadDepositInfo(child.Key(), child.Value());
      Log::Debug("Deposit request of " + std::to_string(info.m_Amount) + " coins");
      RequestCoin& row = DepositWinndeo(*DepositContrainer);
      row.getRequest = this;
      row.SetInfo(std::move(info));
      deposits_[child.Key()] = {Ref<RequestRow>(&row), child.GetRawJsonValue()};
    }
  ShowEmpty();
}

void GetRequestInfo::WithdrawalsChanged(const DataSnapshot& node) {
  DataSnapshot list = node.Child("List");
  Refresh(Prune(withdrawals_, list), deposits_);
  if (WithdrawContrainer && WitDrawReWinndeo)
    for (const DataSnapshot& child : list.Children()) {
      if (withdrawals_.count(child.Key())) continue;
      WindrawInfo info = ReadWindrawInfo(child.Key(), child.Value());
      Log::Debug("Withdraw request of " + std::to_string(info.m_Amount) + " coins");
      WithDrawContainer& row = WitDrawReWinndeo(*WithdrawContrainer);
      row.getRequest = this;
      row.SetInfo(std::move(info));
      withdrawals_[child.Key()] = {Ref<RequestRow>(&row), child.GetRawJsonValue()};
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
  size_t per = std::max<size_t>(rowsPerPage, 1);
  size_t pages = std::max<size_t>((rows.size() + per - 1) / per, 1);
  pager.page = std::min(pager.page, pages - 1);
  size_t index = 0;
  for (auto& [key, shown] : rows) {
    RequestRow* row = shown.row.get();
    if (!row) continue;
    bool on = index++ / per == pager.page;
    // Hidden in place: a row off the page keeps its routines (its summary, a decision).
    CanvasGroup& group = row->gameObject().GetComponent<CanvasGroup>()
                             ? *row->gameObject().GetComponent<CanvasGroup>()
                             : row->gameObject().AddComponent<CanvasGroup>();
    group.alpha = on ? 1 : 0;
    group.interactable = on;
    group.blocksRaycasts = on;
    LayoutElement& layout = row->gameObject().GetComponent<LayoutElement>()
                                ? *row->gameObject().GetComponent<LayoutElement>()
                                : row->gameObject().AddComponent<LayoutElement>();
    layout.ignoreLayout = !on;
  }
  if (pager.bar) pager.bar->SetActive(pages > 1);
  if (pager.label) pager.label->text = "Page " + std::to_string(pager.page + 1) + " of " + std::to_string(pages);
}

void GetRequestInfo::TurnDeposits(int by) {
  depositPager.page = by < 0 && depositPager.page == 0 ? 0 : depositPager.page + by;
  ShowPage(deposits_, depositPager);
}

void GetRequestInfo::TurnWithdrawals(int by) {
  withdrawPager.page = by < 0 && withdrawPager.page == 0 ? 0 : withdrawPager.page + by;
  ShowPage(withdrawals_, withdrawPager);
}

bool GetRequestInfo::OnPage(const RequestRow& row) {
  const CanvasGroup* group = row.gameObject().GetComponent<CanvasGroup>();
  return !group || group->interactable;
}

RequestCoin* GetRequestInfo::deposit(const std::string& id) const {
  auto it = deposits_.find(id);
  return it == deposits_.end() ? nullptr : static_cast<RequestCoin*>(it->second.row.get());
}

WithDrawContainer* GetRequestInfo::withdrawal(const std::string& id) const {
  auto it = withdrawals_.find(id);
  return it == withdrawals_.end() ? nullptr : static_cast<WithDrawContainer*>(it->second.row.get());
}

}  // namespace khela
