#pragma once
// RequestCoin: a deposit row of the console. Accepting credits the requested coins
// ("admin.deposit.decide"), refusing closes the request; either way the server records
// the outcome and removes the request.
#include "platform/services/wire/requests.h"
#include "wallet/request_row.h"

namespace khela {

class RequestCoin : public RequestRow {
 public:
  static constexpr const char* kDecideOp = wire::requests::kDepositDecideOp;

  DepositInfo depositInfo;
  Text* PlayerID = nullptr;
  Text* m_PhoneNumber = nullptr;
  Text* m_Amount = nullptr;
  Text* Transaction = nullptr;
  Text* SeenMark = nullptr;  // shown when the request's Transaction ID was seen before
  Toggle* m_haveBkash = nullptr;  // display only
  Toggle* m_HaveNagad = nullptr;

  void SetInfo(DepositInfo info);
  void Confrom(bool accept) { Decide(kDecideOp, accept); }

 protected:
  void ShowRecord() override;
  void ShowSummary() override;
};

}  // namespace khela
