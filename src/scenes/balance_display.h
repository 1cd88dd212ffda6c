#pragma once
// The persistent balance display (PrivateData with its label). Both the sign-in scene
// and the menu build one; the first survives every later scene load and copies brought
// by reloaded scenes remove themselves. It starts transparent: the sign-in screen does
// not show it, every later scene does.
namespace khela {

class Engine;

void BuildBalanceDisplay(Engine& engine);

}  // namespace khela
