#pragma once
// The shell's two wallet windows, filled with their forms: the deposit form (Nagad) in
// "Diposit" and the withdrawal form (WithDraw, with its rate label) in "WithDraw", and
// the Down bar's "Deposit" and "WithDraw" entries that open them.
namespace khela {

class AllCanvas;
class Engine;

void BuildWalletWindows(Engine& engine, AllCanvas& shell);
// Opens the deposit window (or the withdrawal window) over the menu.
void OpenDepositWindow(AllCanvas& shell);
void OpenWithdrawWindow(AllCanvas& shell);

}  // namespace khela
