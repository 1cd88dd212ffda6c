/*
 * Builds the administrator's screen from engine objects and hands the pieces to the components
 * that run it. AdminManager and GetRequestInfo are created first, then their pointers and
 * callbacks are filled with the login card, the two request lists and the notices shown over them.
 * Rows are not built along with the scene: GetRequestInfo receives two functions, each making one
 * row in the container it is given. Both row kinds go through RowFrame, which fills their shared
 * RequestRow part, and then add what is their own. Button actions hold references to these
 * components and panels, so the targets have to live as long as the buttons.
 */
#include "scenes/admin_scene.h"

#include <optional>

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "scenes/follow_line.h"
#include "scenes/menu_motion.h"
#include "scenes/ui_kit.h"
#include "wallet/private_data.h"
#include "wallet/with_draw.h"
#include "wallet/admin_manager.h"
#include "wallet/get_request_info.h"
#include "wallet/request_coin.h"
#include "wallet/with_draw_container.h"

namespace khela {

using namespace ui_kit;

namespace {

// A list is 770 - 120 = 650 high, so one row of 470 fits and a second would not.
constexpr Vec2 kRowSize{960, 470};

Text& LeftLabel(Engine& e, GameObject& parent, const char* name, std::string text, float size, Vec2 pos, Vec2 box,
                Color color = theme::kInk) {
  Text& t = Label(e, parent, name, std::move(text), size, pos, box, color);
  t.alignment = TextAnchor::MiddleLeft;
  t.wrap = false;
  return t;
}

// A service the request names: a small box, ticked when it is named.
Toggle& ServiceFlag(Engine& e, GameObject& row, const char* name, const char* caption, Vec2 pos) {
  Toggle& t = CheckBox(e, row, name, pos, 52, theme::kTeal);
  LeftLabel(e, row, (std::string(name) + "Label").c_str(), caption, theme::kTypeCaption, {pos.x + 100, pos.y - 26},
            {140, 50}, theme::kInkMuted);
  return t;
}

// The administrator's own coins have no place on the console: the balance pill, kept
// from the menu, stays hidden while the console shows (the next scene shows it again).
class NoBalancePill : public Component {
 protected:
  // Written in every late update, after the frame's ordinary updates, so an alpha set in those
  // does not show. Nothing here puts the old alpha back.
  void OnLateUpdate() override {
    PrivateData* data = PrivateData::Instance(engine());
    if (data && data->canvas) data->canvas->alpha = 0;
  }
};

// The parts both row kinds have: the frame, the amount, the balance and ledger lines,
// the status line and the two buttons.
struct RowParts {
  // These labels go back to the caller because each row kind keeps them in fields of its own; the
  // balance, ledger, status and buttons go straight into the shared RequestRow.
  GameObject* row = nullptr;
  Text* player = nullptr;
  Text* phone = nullptr;
  Text* amount = nullptr;
};

// `logic` has to be the component already added to `row`. `decide` is copied into both buttons and
// gets true from Accept, false from Refuse; `payout` only chooses how the money line is worked
// out.
RowParts RowFrame(Engine& e, GameObject& row, RequestRow& logic, const char* acceptCaption, const char* refuseCaption,
                  bool payout, std::function<void(bool)> decide) {
  RowParts parts;
  parts.row = &row;
  // The list's layout group controls its children's heights and takes this row's from here, so it
  // has to match the panel's own height.
  row.AddComponent<LayoutElement>().preferredHeight = kRowSize.y;
  // Position and width change together to keep one left edge: -170 with 580, -130 with 660 and
  // -220 with 480 all begin at -460.
  parts.player = &LeftLabel(e, row, "PlayerID", "", theme::kTypeCaption, {-170, -48}, {580, 56});
  parts.player->bold = true;
  parts.phone = &LeftLabel(e, row, "Phone", "", theme::kTypeCaption, {-130, -100}, {660, 44}, theme::kInkMuted);
  parts.amount = &Label(e, row, "Amount", "", theme::kTypeTitle, {340, -70}, {240, 90}, theme::kGoldDeep);
  parts.amount->bold = true;
  // The unit, and the money the coins stand for at the wallet's rate (what the player
  // pays for a deposit, what a withdrawal pays out).
  Text& unit = Label(e, row, "AmountUnit", "coins", theme::kTypeCaption, {340, -130}, {240, 40}, theme::kInkMuted);
  Text& money = Label(e, row, "AmountBdt", "", theme::kTypeLabel, {340, -175}, {240, 50}, theme::kInk);
  money.bold = true;
  (void)unit;
  // The follower below outlives this call, so it copies the label's pointer and does not refer to
  // the local `parts`.
  Text* amount = parts.amount;
  Follow(row, money, [amount, payout] {
    // The money is derived from the amount label's text, so it needs no update of its own; text
    // that gives no worth, or no positive number of coins, leaves the line empty.
    std::optional<CoinWorth> worth = WorthOf(amount->text);
    if (!worth || worth->coins <= 0) return std::string();
    // A deposit is charged at 200 coins to 1 BDT, rounded up: 200 coins give 399 / 200 = 1 and 201
    // give 400 / 200 = 2. A withdrawal uses the figure WorthOf has worked out.
    int32_t bdt = payout ? worth->bdt : (worth->coins + 199) / 200;
    return std::to_string(bdt) + " BDT";
  });
  logic.Balance = &LeftLabel(e, row, "Balance", "", theme::kTypeCaption, {-220, -220}, {480, 44});
  logic.Balance->bold = true;
  logic.Ledger = &Label(e, row, "Ledger", "", theme::kTypeCaption - 2, {-220, -295}, {480, 110}, theme::kInkMuted);
  logic.Ledger->alignment = TextAnchor::UpperLeft;
  // The player's own data and the ledger's lines are shown as they are.
  for (Text* asIs : {parts.player, parts.phone, logic.Ledger}) asIs->translate = false;
  // LeftLabel has just turned wrapping off; the status line turns it on again for longer messages.
  logic.Status = &LeftLabel(e, row, "Status", "", 26, {0, -368}, {900, 40}, theme::kDanger);
  logic.Status->wrap = true;
  logic.Accept = &ButtonWith(e, row, "Accept", acceptCaption, {-240, -405}, [decide] { decide(true); }, {440, 110});
  logic.Refuse = &ButtonWith(e, row, "Refuse", refuseCaption, {240, -405}, [decide] { decide(false); }, {440, 110},
                             ButtonKind::Danger);
  // Captions as long as "Refuse: coins stay charged" have to fit a 440 wide button on one line, so
  // they start small and shrink further if needed. ButtonWith must have put a Text under each
  // button, as it is used as found.
  for (Button* b : {logic.Accept, logic.Refuse}) {
    Text* caption = b->gameObject().GetComponentInChildren<Text>();
    caption->fontSize = theme::kTypeCaption;
    caption->wrap = false;
    caption->shrinkToFit = true;
  }
  return parts;
}

// The offset stays zero because the list's layout group places the row. Panel has to supply the
// ImageWidget that is adjusted here.
GameObject& RowObject(Engine& e, GameObject& container, const char* name) {
  GameObject& row = Panel(e, container, name, theme::kSurfaceSunken, {0.5f, 1}, {0, 0}, kRowSize);
  row.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  row.GetComponent<ImageWidget>()->shadow = 0;
  return row;
}

// The component is added before RowFrame runs, since RowFrame writes into it and the buttons'
// callback refers to it. It sits on the row itself, so it lasts as long as the buttons under that
// row.
RequestCoin& DepositRow(Engine& e, GameObject& container) {
  GameObject& row = RowObject(e, container, "RequestCoin");
  RequestCoin& r = row.AddComponent<RequestCoin>();
  RowParts parts = RowFrame(e, row, r, "Accept: credit coins", "Reject", false, [&r](bool accept) { r.Confrom(accept); });
  r.PlayerID = parts.player;
  r.m_PhoneNumber = parts.phone;
  r.m_Amount = parts.amount;
  r.Transaction = &LeftLabel(e, row, "Transaction", "", theme::kTypeCaption, {-130, -145}, {660, 44}, theme::kInkMuted);
  r.Transaction->translate = false;
  r.m_haveBkash = &ServiceFlag(e, row, "m_haveBkash", "bKash", {200, -190});
  r.m_HaveNagad = &ServiceFlag(e, row, "m_HaveNagad", "Nagad", {200, -260});
  // Between the Transaction line and the balance, left of the service flags.
  r.SeenMark = &LeftLabel(e, row, "ReferenceSeen", "Transaction ID seen before", 24, {-170, -182}, {560, 32},
                          theme::kDanger);
  // At 32 high the mark just fills the gap between the Transaction line, which ends at -167, and
  // the balance, which begins at -198; a taller box would run into them.
  r.SeenMark->bold = true;
  r.SeenMark->gameObject().SetActive(false);
  return r;
}

// Follows the same order as DepositRow, but passes true for `payout`, so the money line shows what
// is to be paid out.
WithDrawContainer& WithdrawRow(Engine& e, GameObject& container) {
  GameObject& row = RowObject(e, container, "WithDrawContainer");
  WithDrawContainer& r = row.AddComponent<WithDrawContainer>();
  RowParts parts = RowFrame(e, row, r, "Paid", "Refuse: coins stay charged", true,
                            [&r](bool accept) { r.Confrom(accept); });
  r.m_PlayerID = parts.player;
  r.m_PhoneNumber = parts.phone;
  r.m_Amount = parts.amount;
  r.m_haveBkash = &ServiceFlag(e, row, "m_haveBkash", "bKash", {200, -190});
  r.m_HaveNagad = &ServiceFlag(e, row, "m_HaveNagad", "Nagad", {200, -260});
  // Takes the height where a deposit row has its Transaction line, which a withdrawal lacks, and
  // runs across the full width because the sentence is long.
  r.Flag = &LeftLabel(e, row, "LedgerFlag", "Ledger does not add up to the balance: check before paying",
                      26, {0, -145}, {900, 40}, theme::kDanger);
  r.Flag->bold = true;
  r.Flag->gameObject().SetActive(false);
  return r;
}

// A titled card holding one list, its top edge `top` below the screen's, with the
// list's pager.
GameObject& ListCard(Engine& e, GameObject& parent, const char* name, const char* title, float top, float height,
                     const char* containerName, const char* emptyName, GameObject** empty,
                     GetRequestInfo::Pager& pager, std::function<void(int)> turn) {
  // Card is placed by its middle, hence the half height. Deposits with top -320 and height 770 end
  // at -1090, which leaves 20 before Withdrawals begin at -1110.
  GameObject& card = Card(e, parent, name, {0, top - height / 2}, {1020, height});
  LeftLabel(e, card, (std::string(name) + "Title").c_str(), title, theme::kTypeHeading, {0, -50}, {940, 70}).bold =
      true;
  GameObject& list = e.CreateObject(containerName, card);
  // The list runs from 100 under the card's top to 20 above its bottom. The pager lies over its
  // lower end: with a height of 770, a row ends at -570 and the pager's buttons begin at -622, so
  // a taller row or a second one would meet them.
  RectTransform::Of(list).Place({0.5f, 1}, {0, -100 - (height - 120) / 2}, {980, height - 120});
  VerticalLayoutGroup& column = list.AddComponent<VerticalLayoutGroup>();
  column.spacing = theme::kSpaceS;
  column.childAlignment = ChildAlignment::UpperCenter;
  column.childControlHeight = true;
  *empty = &Label(e, card, emptyName, "No open requests", theme::kTypeBody, {0, -200}, {940, 70}, theme::kInkMuted)
                .gameObject();
  std::string pagerName = std::string(name) + "Pager";
  GameObject& bar = Group(e, card, pagerName.c_str());
  // The pager is filled in place, so the caller has to pass the one GetRequestInfo keeps, not a
  // copy.
  pager.bar = &bar;
  // Along the card's bottom edge, under the page's row.
  float y = -(height - 85);
  pager.label = &Label(e, bar, (pagerName + "Label").c_str(), "", theme::kTypeLabel, {0, y}, {360, 60},
                       theme::kInkMuted);
  ButtonWith(e, bar, (pagerName + "Previous").c_str(), "<", {-260, y}, [turn] { turn(-1); }, {160, 126},
             ButtonKind::Quiet);
  ButtonWith(e, bar, (pagerName + "Next").c_str(), ">", {260, y}, [turn] { turn(1); }, {160, 126},
             ButtonKind::Quiet);
  // Hiding the bar hides its label and both buttons with it, as they are its children.
  bar.SetActive(false);
  return list;
}

}  // namespace

void BuildAdminScene(Engine& engine) {
  Engine& e = engine;
  GameObject& canvas = Screen(e);
  canvas.AddComponent<NoBalancePill>();
  // Both components come before the interface because the later steps store pointers in them or
  // bind buttons to them.
  AdminManager& admin = e.CreateObject("AdminManager").AddComponent<AdminManager>();
  GetRequestInfo& info = e.CreateObject(RequestRow::kConsoleObject).AddComponent<GetRequestInfo>();
  admin.requestInfo = &info;

  // The console proper, shown once the role is granted.
  GameObject& console = Group(e, canvas, "Console");
  // All three settings are needed: with the alpha alone at zero, the unseen buttons could still
  // take taps meant for the login card.
  CanvasGroup& group = console.AddComponent<CanvasGroup>();
  group.alpha = 0;
  group.interactable = false;
  group.blocksRaycasts = false;
  admin.ToEndble = &group;
  // Under the shell's name and balance, which stay on screen.
  Title(e, console, "ConsoleTitle", "Requests", {-200, -235}, {520, 100}, theme::kTypeTitle, theme::kInkOnDark)
      .alignment = TextAnchor::MiddleLeft;
  // Runs the same Reload as the login card's Back button, so a change to that method affects both.
  Button& reload =
      ButtonWith(e, console, "Reload", "Done", {200, -235}, [&admin] { admin.Reload(); }, {220, 126}, ButtonKind::Quiet);
  Button& quit = ButtonWith(e, console, "QuitScene", "Quit", {420, -235}, [&admin] { admin.QuitScene(); }, {200, 126},
                            ButtonKind::Danger);
  // One line each in every language: a longer caption is set smaller, never wrapped.
  for (Button* b : {&reload, &quit}) {
    Text* caption = b->gameObject().GetComponentInChildren<Text>();
    caption->wrap = false;
    caption->shrinkToFit = true;
  }
  info.DepositContrainer =
      &ListCard(e, console, "Deposits", "Deposit requests", -320, 770, "DepositContrainer", "DepositEmpty",
                &info.DepositEmpty, info.depositPager, [&info](int by) { info.TurnDeposits(by); });
  info.WithdrawContrainer =
      &ListCard(e, console, "Withdrawals", "Withdrawal requests", -1110, 770, "WithdrawContrainer", "WithdrawEmpty",
                &info.WithdrawEmpty, info.withdrawPager, [&info](int by) { info.TurnWithdrawals(by); });
  // The written return types matter: without them the lambdas would return a copy of the row
  // component instead of a reference to the one on the row.
  info.DepositWinndeo = [&e](GameObject& container) -> RequestCoin& { return DepositRow(e, container); };
  info.WitDrawReWinndeo = [&e](GameObject& container) -> WithDrawContainer& { return WithdrawRow(e, container); };
  GameObject& busy = Overlay(e, canvas, "RequestLoading").gameObject();
  GameObject& busyCard = Card(e, busy, "RequestLoadingCard", {0, 0}, {700, 220}, {0.5f, 0.5f});
  Label(e, busyCard, "RequestLoadingText", "Saving the decision...", theme::kTypeHeading, {0, -110}, {640, 70});
  busy.SetActive(false);
  info.Loading = &busy;

  // The login card.
  GameObject& loginPanel = Card(e, canvas, "LoginPanel", {0, -900}, {920, 820});
  // The login card is left active here while the console starts hidden; AdminManager holds the two
  // as a pair, this one to disable and the other to enable.
  admin.ToDisable = &loginPanel;
  IconAt(e, loginPanel, "AdminIcon", Icon::Gear, {0, -110}, 130, theme::kGoldDark);
  Title(e, loginPanel, "AdminTitle", "Admin console", {0, -250}, {860, 90});
  admin.LogInCode = &Field(e, loginPanel, "LogInCode", "Access code", {0, -380}, ContentType::Password);
  Button& go = ButtonWith(e, loginPanel, "Login", "Sign in", {0, -530}, [&admin] { admin.Login(); });
  SetDefaultButton(loginPanel, go);
  admin.LogError = &Label(e, loginPanel, "LogError", "", theme::kTypeCaption, {0, -640}, {860, 60}, theme::kDanger);
  ButtonWith(e, loginPanel, "LoginBack", "Back", {0, -740}, [&admin] { admin.Reload(); }, {360, 126},
             ButtonKind::Quiet);

  // A separate overlay from RequestLoading: this one belongs to AdminManager and the check of the
  // code, the other to GetRequestInfo and the saving of a decision.
  GameObject& loading = Overlay(e, canvas, "Loading").gameObject();
  GameObject& loadingCard = Card(e, loading, "LoadingCard", {0, 0}, {700, 220}, {0.5f, 0.5f});
  Label(e, loadingCard, "LoadingText", "Checking the code...", theme::kTypeHeading, {0, -110}, {640, 70});
  loading.SetActive(false);
  admin.Loading = &loading;

  // OK only hides the notice, so whatever lies behind it, including a typed code, is left as it
  // was.
  Layer& noNet = Dialog(e, canvas, "InternetNai", {860, 420});
  GameObject& noNetCard = noNet.gameObject();
  Label(e, noNetCard, "InternetNaiText", "No connection to the server", theme::kTypeHeading, {0, -110}, {800, 80})
      .bold = true;
  ButtonWith(e, noNetCard, "InternetNaiOk", "OK", {0, -280}, [&noNetCard] { noNetCard.SetActive(false); },
             {300, 126});
  noNetCard.SetActive(false);
  admin.InternetNai = &noNetCard;
  FadeInOnLoad(e, canvas);
}

}  // namespace khela
