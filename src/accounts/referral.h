#pragma once
// Referral: the referral code field and its button. The code (another player's id,
// spaces removed) is checked here against the own id and the claimed pairs, then
// claimed through the server's "wallet.referral" operation, which checks everything
// again and pays 15 coins to both players at once. Each outcome gets a short message.
#include <string>

#include "platform/engine/component.h"
#include "platform/services/cloud_database.h"

namespace khela {

class InputField;
class Text;

class Referral : public Component {
 public:
  InputField* ReferralCode = nullptr;
  Text* ReferralMessage = nullptr;
  DatabaseReference DBreference;
  std::string CODE;

  void GetCoin();

 protected:
  void OnCreate() override;

 private:
  Routine GetCoinData(std::string OtherID);
  Routine GetCoin(std::string OtherID, std::string MyID);
  void Say(const std::string& text);
};

}  // namespace khela
