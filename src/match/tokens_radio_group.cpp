/*
 * Hooks up each colour toggle that is set when OnStart runs, so that its changes are forwarded as
 * that colour.
 */
#include "match/tokens_radio_group.h"

#include "platform/ui/toggle.h"

namespace khela {

void TokensRadioGroup::OnStart() {
  using T = Token::TokenType;
  const std::pair<Toggle*, T> pairs[] = {{blueToggle, T::Blue}, {redToggle, T::Red}, {greenToggle, T::Green},
                                         {yellowToggle, T::Yellow}};
  // The init-capture gives each handler its own copy of the colour.
  for (auto [toggle, type] : pairs)
    if (toggle) toggle->onValueChanged.Add([this, type = type](bool) { CallTokenSelected(type); });
}

void TokensRadioGroup::CallTokenSelected(Token::TokenType type) {
  if (onTokenTypeSelected.HasListeners()) onTokenTypeSelected.Raise(type);
}

}  // namespace khela
