#pragma once
// RequestRow: what the console's two row kinds share. On start a row finds the console's
// GetRequestInfo (the scene object "RequestInfo") and asks the server for the player's
// stored balance and last ledger rows ("admin.player.summary") so the administrator sees
// where the coins came from. A decision is one server operation (`decideOp` with the
// request's id and accept/refuse); while it runs the console's Loading shows. Decided,
// the row goes; refused by the server, it stays with the reason and can be decided again.
#include <string>

#include "platform/engine/component.h"
#include "platform/services/cloud_database.h"
#include "wallet/request_info.h"

namespace khela {

class Button;
class GetRequestInfo;
class Text;
class Toggle;

class RequestRow : public Component {
 public:
  static constexpr size_t kLedgerLines = 3;
  static constexpr const char* kConsoleObject = "RequestInfo";

  GetRequestInfo* getRequest = nullptr;
  DatabaseReference DBreference;
  Text* Balance = nullptr;  // "Balance: 120"
  Text* Ledger = nullptr;   // the last ledger rows, one a line
  Text* Status = nullptr;   // why the row cannot be accepted, or why a decision failed
  Button* Accept = nullptr;
  Button* Refuse = nullptr;

  const std::string& key() const { return key_; }
  // Asks for the player's balance and ledger rows again (another request of the player
  // was decided).
  void RefreshSummary();
  const PlayerSummary& summary() const { return summary_; }
  bool deciding() const { return deciding_; }

 protected:
  void OnStart() override;
  // Shows the record on the row's labels (the kind's own fields).
  virtual void ShowRecord() = 0;
  virtual void ShowSummary();
  // Starts a decision on the request with this id; refused while one runs.
  void Decide(const char* op, bool accept);
  void SetProblem(const std::string& problem);

  std::string key_;
  std::string problem_;
  PlayerSummary summary_;

 private:
  Routine LoadSummary();
  Routine Deciding(std::string op, bool accept);
  bool deciding_ = false;
};

void ShowFlag(Toggle* toggle, bool on);

}  // namespace khela
