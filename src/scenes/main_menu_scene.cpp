#include "scenes/main_menu_scene.h"

#include <functional>

#include "accounts/log_out.h"
#include "accounts/main_menu_manager.h"
#include "accounts/profile.h"
#include "accounts/referral.h"
#include "ads/ads_initializer.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ad_units_ui.h"
#include "scenes/admin_scene.h"
#include "scenes/board_setup_panel.h"
#include "scenes/language_switch.h"
#include "scenes/match_entry_ui.h"
#include "scenes/menu_entries.h"
#include "scenes/menu_tile.h"
#include "scenes/player_id_card.h"
#include "scenes/reward_screens.h"
#include "scenes/shell_ui.h"
#include "shell/all_canvas.h"
#include "wallet/free_coin_animation.h"
#include "scenes/picture_picker_ui.h"
#include "scenes/balance_display.h"
#include "scenes/ui_kit.h"
#include "wallet/private_data.h"
#include "wallet/request_results.h"

namespace khela {

using namespace ui_kit;

namespace {

// The menu's column, top to bottom (canvas units from the top edge): the profile card,
// the Play row (title and language switch), the play tiles (up to two rows), the
// referral card, the admin console's gear, then the shell's bottom bar (220 high),
// each a theme spacing below the one above.
constexpr float kCardTop = 191, kCardHeight = 350;
constexpr float kPlayRowTop = kCardTop + kCardHeight + theme::kSpaceM;
constexpr float kTilesTop = kPlayRowTop + theme::kMinTouch + theme::kSpaceS;
constexpr float kTileHeight = 240, kTileRowGap = theme::kSpaceS;
constexpr float kTilesHeight = 2 * kTileHeight + kTileRowGap;
constexpr float kReferralTop = kTilesTop + kTilesHeight + theme::kSpaceS;
constexpr float kReferralHeight = 320;
constexpr float kGearTop = kReferralTop + kReferralHeight + theme::kSpaceS;
static_assert(kGearTop + theme::kMinTouch + theme::kSpaceS <= 1920 - 220, "the gear clears the bottom bar");
constexpr float kColumnWidth = 980;

}  // namespace


void BuildMainMenuScene(Engine& engine) {
  BuildBalanceDisplay(engine);
  GameObject& canvasObject = Screen(engine);

  // Profile card: picture, name, phone, and the player's own id with a copy button.
  GameObject& card = Card(engine, canvasObject, "ProfileCard", {0, -kCardTop - kCardHeight / 2},
                         {kColumnWidth, kCardHeight});
  GameObject& ring = engine.CreateObject("PictureRing", card);
  RectTransform::Of(ring).Place({0, 0.5f}, {160, 0}, {264, 264});
  ring.AddComponent<ImageWidget>(theme::kGold).shape = ImageWidget::Shape::Circle;
  GameObject& pictureObject = engine.CreateObject("rawImage", card);
  RectTransform::Of(pictureObject).Place({0, 0.5f}, {160, 0}, {240, 240});
  RawImage& picture = pictureObject.AddComponent<RawImage>();
  GameObject& addPicture = engine.CreateObject("ADDprofilePic", card);
  RectTransform::Of(addPicture).Place({0, 0.5f}, {160, 0}, {240, 240});
  addPicture.AddComponent<ImageWidget>(theme::kSurfaceSunken).shape = ImageWidget::Shape::Circle;
  IconAt(engine, addPicture, "ADDprofilePicIcon", Icon::Person, {0, -80}, 110, theme::kFieldBorder);
  Label(engine, addPicture, "ADDprofilePicText", "+ Picture", theme::kTypeCaption, {0, -180}, {240, 50},
        theme::kInkMuted).bold = true;
  addPicture.SetActive(false);
  Profile& profile = engine.CreateObject("Profile").AddComponent<Profile>();
  profile.PlayerName = &Label(engine, card, "PlayerName", "", theme::kTypeLabel, {160, -80}, {620, 64});
  profile.PlayerName->alignment = TextAnchor::MiddleLeft;
  profile.PlayerName->bold = true;
  profile.PlayerName->wrap = false;
  profile.PhoneNumber = &Label(engine, card, "PhoneNumber", "", theme::kTypeCaption, {160, -150}, {620, 56},
                               theme::kInkMuted);
  profile.PhoneNumber->alignment = TextAnchor::MiddleLeft;
  profile.PhoneNumber->wrap = false;
  // The id friends type into their referral box.
  GameObject& idRow = Panel(engine, card, "PlayerIdRow", theme::kSurfaceSunken, {0.5f, 1}, {95, -262}, {490, 126});
  idRow.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  idRow.GetComponent<ImageWidget>()->shadow = 0;
  PlayerIdCard& idCard = idRow.AddComponent<PlayerIdCard>();
  Label(engine, idRow, "PlayerIdLabel", "Your ID", theme::kTypeCaption - 6, {0, -38}, {450, 36}, theme::kInkMuted)
      .alignment = TextAnchor::MiddleLeft;
  idCard.idText = &Label(engine, idRow, "PlayerIdText", "", theme::kTypeCaption - 9, {0, -82}, {450, 44});
  idCard.idText->alignment = TextAnchor::MiddleLeft;
  idCard.idText->wrap = false;
  idCard.idText->shrinkToFit = true;  // a wide id stays clear of the copy button
  idCard.idText->translate = false;
  idCard.idText->bold = true;
  IconButton(engine, card, "CopyId", Icon::Copy, {-88, -262}, [&idCard] { idCard.Copy(); }, {1, 1}, theme::kMinTouch,
             ButtonKind::Primary);
  idCard.copiedText = &Label(engine, card, "CopiedText", "Copied", theme::kTypeCaption, {380, -60}, {160, 50},
                             theme::kSuccess);
  idCard.copiedText->bold = true;
  idCard.copiedText->gameObject().SetActive(false);

  MainMenuManager& menu = engine.CreateObject("MainMenuManager").AddComponent<MainMenuManager>();
  menu.rawImage = &picture;
  menu.ADDprofilePic = &addPicture;
  // The picture button over the card's picture, and the picker it opens.
  GameObject& pickButton = engine.CreateObject("PickProfilePic", card);
  RectTransform::Of(pickButton).Place({0, 0.5f}, {160, 0}, {264, 264});
  Button& pick = pickButton.AddComponent<Button>();
  pick.colors.normal = Color(1, 1, 1, 0);
  pick.colors.pressed = Color(0, 0, 0, 0.15f);
  pick.style.cornerRadius = 132;
  pick.style.focusRing = theme::kFocus;
  pick.onClick.Add([&menu] { menu.PickProfilePic(); });
  menu.picturePicker = &BuildPicturePicker(engine, menu.gameObject(), canvasObject);
  GameObject& uploading = Overlay(engine, canvasObject, "lOADING").gameObject();
  GameObject& uploadingCard = Card(engine, uploading, "lOADINGCard", {0, 0}, {820, 300}, {0.5f, 0.5f});
  IconAt(engine, uploadingCard, "lOADINGIcon", Icon::Person, {0, -90}, 100, theme::kGoldDark);
  Label(engine, uploadingCard, "lOADINGText", "Uploading picture...", theme::kTypeHeading, {0, -210}, {760, 80});
  uploading.SetActive(false);
  menu.lOADING = &uploading;

  // Play entries: tiles of a game menu, three a row: online play first, then the board
  // on this device.
  const float playRowY = -kPlayRowTop - theme::kMinTouch / 2;
  Title(engine, canvasObject, "PlayTitle", "Play", {-400, playRowY}, {200, 90}, theme::kTypeTitle, theme::kInkOnDark)
      .alignment = TextAnchor::MiddleLeft;
  BuildLanguageSwitch(engine, canvasObject, {255, playRowY});
  // The way into the admin console: a faint gear under the referral card's right edge,
  // above the bar.
  Button& adminEntry = IconButton(engine, canvasObject, "AdminConsole", Icon::Gear,
                                  {(kColumnWidth - theme::kMinTouch) / 2, -kGearTop - theme::kMinTouch / 2},
                                  [&engine] { engine.LoadScene(kAdminSceneIndex); });
  adminEntry.gameObject().AddComponent<CanvasGroup>().alpha = 0.45f;
  GameObject& play = engine.CreateObject("PlayEntries", canvasObject);
  RectTransform::Of(play).Place({0.5f, 1}, {0, -kTilesTop - kTilesHeight / 2}, {kColumnWidth, kTilesHeight});
  GridLayoutGroup& grid = play.AddComponent<GridLayoutGroup>();
  grid.cellSize = {310, kTileHeight};
  grid.spacing = {25, kTileRowGap};
  grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = 3;
  grid.childAlignment = ChildAlignment::UpperCenter;
  MenuEntries& entries = engine.CreateObject("MenuEntries").AddComponent<MenuEntries>();
  BuildMatchEntry(engine, canvasObject, play);
  MenuTile(engine, play, "PlayComputer", "Board vs computer", Icon::Play, ButtonKind::Primary,
           [&entries] { entries.PlayComputer(); });
  MenuTile(engine, play, "PlayOnDevice", "Board on one device", Icon::Person, ButtonKind::Secondary,
           [&entries] { entries.PlayOnDevice(); });

  // Referral.
  GameObject& referralBox = Card(engine, canvasObject, "ReferralBox", {0, -kReferralTop - kReferralHeight / 2},
                                {kColumnWidth, kReferralHeight});
  IconAt(engine, referralBox, "ReferralCoin", Icon::Coin, {-420, -62}, 70, theme::kGold);
  Label(engine, referralBox, "ReferralTitle", "Have a friend's code?", theme::kTypeHeading - 4, {30, -62}, {800, 70})
      .alignment = TextAnchor::MiddleLeft;
  referralBox.transform().Find("ReferralTitle")->gameObject().GetComponent<Text>()->bold = true;
  Referral& referral = engine.CreateObject("Referral").AddComponent<Referral>();
  referral.ReferralCode = &Field(engine, referralBox, "ReferralCode", "Friend's player id", {-130, -172});
  RectTransform::Of(referral.ReferralCode->gameObject()).sizeDelta = {640, theme::kMinTouch};
  Button& claim = ButtonWith(engine, referralBox, "GetCoin", "Claim", {345, -172}, [&referral] { referral.GetCoin(); },
                             {230, 132});
  SetDefaultButton(referralBox, claim);
  referral.ReferralMessage =
      &Label(engine, referralBox, "ReferralMessage", "", theme::kTypeCaption, {0, -282}, {900, 56}, theme::kInk);

  // The shell carries the Down bar (rewards, sign-out); its rewarded-ad button is the
  // rewarded unit's.
  AllCanvas& shell = BuildShell(engine);
  engine.CreateObject("LogOut").AddComponent<LogOut>();
  // The ad units' status lines: they hold the units' last word for scripts and support,
  // and are never painted (a player has no use for them).
  Text& rewardedLog = Label(engine, canvasObject, "RewardedLog", "", 24, {0, -1632}, {1000, 40});
  Text& adsLog = Label(engine, canvasObject, "AdsLog", "", 24, {0, -1668}, {1000, 40});
  rewardedLog.SetEnabled(false);
  adsLog.SetEnabled(false);
  BuildRewardScreens(engine, canvasObject);
  BuildAdUnits(engine);
  GameObject& popUps = Group(engine, canvasObject, "RewardPopUps");
  GameObject& rewardedObject = engine.CreateObject("RewardedAds");
  rewardedObject.SetActive(false);
  RewardedAds& rewarded = rewardedObject.AddComponent<RewardedAds>();
  rewarded._showAdButton = ShellButton(engine, shell, "RewardedAd");
  rewarded.Rotate = &menu;
  rewarded.Container = &popUps;
  rewarded.CoinSpin = [](Engine& e, GameObject& parent) -> GameObject& {
    GameObject& popUp = Panel(e, parent, "CoinSpin", kAccent, {0.5f, 0.5f}, {0, 200}, {560, 220});
    Label(e, popUp, "CoinSpinTitle", "Free coins", 40, {0, -50}, {500, 60}, Color::White());
    FreeCoinAnimation& anim = popUp.AddComponent<FreeCoinAnimation>();
    anim.Coin = &Label(e, popUp, "CoinSpinText", "", 90, {0, -140}, {500, 110}, Color::White());
    anim.Coin->bold = true;
    e.Destroy(popUp, 3.0);  // the pop-up's time on screen
    return popUp;
  };
  rewarded._Log = &rewardedLog;
  rewardedObject.SetActive(true);
  AdsInitializer& initializer = engine.CreateObject("AdsInitializer").AddComponent<AdsInitializer>();
  initializer.rewardedAds = &rewarded;
  initializer.interstitialAds = Interstitial::Instance(engine);
  initializer._Log = &adsLog;

  // What became of the player's deposits and withdrawals: one decision at a time, over
  // the menu, until OK.
  RequestResults& results = engine.CreateObject("RequestResults").AddComponent<RequestResults>();
  Layer& resultLayer = Dialog(engine, canvasObject, "RequestResult", {900, 520}, {0, 0}, [&results] { results.Dismiss(); });
  GameObject& resultCard = resultLayer.gameObject();
  IconAt(engine, resultCard, "RequestResultIcon", Icon::Coin, {0, -95}, 100, theme::kGold);
  Title(engine, resultCard, "RequestResultTitle", "Your request", {0, -200}, {840, 90}, theme::kTypeHeading);
  results.message = &Label(engine, resultCard, "RequestResultText", "", theme::kTypeLabel, {0, -300}, {820, 110});
  Button& resultOk = ButtonWith(engine, resultCard, "RequestResultOk", "OK", {0, -430}, [&results] { results.Dismiss(); },
                                {300, 120});
  SetDefaultButton(resultCard, resultOk);
  results.panel = &resultCard;
  resultCard.SetActive(false);

  // Last, so it paints over the whole menu: the board entries' match set-up.
  entries.setup = &BuildBoardSetupPanel(engine, canvasObject);
}

}  // namespace khela
