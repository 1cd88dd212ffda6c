#pragma once
// GetRequestInfo: the console's two lists. InitializeDatabase (called once the admin
// role is granted) follows the children of "CoinRequest/List" and "WithDraw/List": every change, from any
// console or player, adds a row for a new request and removes the row of a request
// that is gone, so two consoles open at once both stay true. Rows are made from the
// templates (the scene's builders) under their containers; a row whose record changed
// is made anew.
#include <functional>
#include <map>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class Text;
class RequestCoin;
class RequestRow;
class WithDrawContainer;

class GetRequestInfo : public Component {
 public:
  GameObject* DepositContrainer = nullptr;
  GameObject* WithdrawContrainer = nullptr;
  // The row templates: each makes one row (with its labels) under the container given.
  std::function<RequestCoin&(GameObject& container)> DepositWinndeo;
  std::function<WithDrawContainer&(GameObject& container)> WitDrawReWinndeo;
  GameObject* Loading = nullptr;
  // Shown while a list has no rows.
  GameObject* DepositEmpty = nullptr;
  GameObject* WithdrawEmpty = nullptr;
  DatabaseReference DBreference;

  // Each list shows `rowsPerPage` rows at a time, in player-id order; its pager (shown
  // while there is more than one page) turns the pages and says "Page 2 of 3".
  struct Pager {
    GameObject* bar = nullptr;
    Text* label = nullptr;
    size_t page = 0;
  };
  size_t rowsPerPage = 1;
  Pager depositPager;
  Pager withdrawPager;
  void TurnDeposits(int by);
  void TurnWithdrawals(int by);
  // Whether a row is on its list's page (rows off the page are hidden, not removed).
  static bool OnPage(const RequestRow& row);

  void InitializeDatabase();
  // The rows on screen, by player id.
  size_t depositRows() const { return deposits_.size(); }
  size_t withdrawRows() const { return withdrawals_.size(); }
  RequestCoin* deposit(const std::string& id) const;
  WithDrawContainer* withdrawal(const std::string& id) const;

 private:
  struct Shown {
    Ref<RequestRow> row;
  };
  void DepositChanged(ChildEvent event, const DataSnapshot& child);
  void WithdrawalChanged(ChildEvent event, const DataSnapshot& child);
  // Takes a player's row off its list; false when it had none.
  static bool Drop(std::map<std::string, Shown>& rows, const std::string& player);
  // A request of `player` was decided: their row on the other list shows the new
  // balance and ledger.
  void Refresh(const std::string& player, std::map<std::string, Shown>& rows);
  void ShowEmpty();
  void ShowPage(std::map<std::string, Shown>& rows, Pager& pager);

  std::map<std::string, Shown> deposits_;
  std::map<std::string, Shown> withdrawals_;
};

}  // namespace khela
