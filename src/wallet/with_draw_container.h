#pragma once
// WithDrawContainer: a withdrawal row of the console. Accepting says the money was
// paid; refusing closes the request with its coins still charged (they were taken when
// it was filed). A player whose ledger does not add up to the stored balance is
// flagged, so nobody pays out coins that have no history.
#include "platform/services/wire/requests.h"
#include "wallet/request_row.h"

namespace khela {

class WithDrawContainer : public RequestRow {
 public:
  static constexpr const char* kDecideOp = wire::requests::kWithdrawDecideOp;

  WindrawInfo info;
  Text* m_PlayerID = nullptr;
  Text* m_PhoneNumber = nullptr;
  Text* m_Amount = nullptr;
  Toggle* m_haveBkash = nullptr;
  Toggle* m_HaveNagad = nullptr;
  Text* Flag = nullptr;  // shown when the ledger does not match the balance

  void SetInfo(WindrawInfo record);
  void Confrom(bool accept) { Decide(kDecideOp, accept); }

 protected:
  void ShowRecord() override;
  void ShowSummary() override;
};

}  // namespace khela
