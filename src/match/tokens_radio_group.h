#pragma once
// TokensRadioGroup: announces a choice of colour. Every change of a toggle, on or off,
// raises the event with that toggle's colour.
#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Toggle;

class TokensRadioGroup : public Component {
 public:
  using OnTokenTypeSelected = Event<Token::TokenType>;
  OnTokenTypeSelected onTokenTypeSelected;
  Toggle* blueToggle = nullptr;
  Toggle* redToggle = nullptr;
  Toggle* greenToggle = nullptr;
  Toggle* yellowToggle = nullptr;

  void CallTokenSelected(Token::TokenType type);

 protected:
  void OnStart() override;
};

}  // namespace khela
