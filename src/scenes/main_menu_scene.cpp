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
#include "scenes/menu_badges.h"
#include "scenes/menu_entries.h"
#include "scenes/menu_motion.h"
#include "scenes/menu_settings.h"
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

// The menu's column, top to bottom (canvas units from the top edge): the top bar (the
// shell's name and id at the left, the settings gear, the balance pill at the right), the player's card, the
// hero duel card, the grid of the other modes (two by two), the referral card, then the
// shell's bottom bar (220 high), each a theme spacing below the one above.
constexpr float kCardTop = 180, kCardHeight = 260;
constexpr float kHeroTop = kCardTop + kCardHeight + theme::kSpaceM;
constexpr float kTilesTop = kHeroTop + kHeroTileSize.y + theme::kSpaceM;
constexpr float kTileRowGap = theme::kSpaceS;
constexpr float kTilesHeight = 2 * kMenuTileSize.y + kTileRowGap;
constexpr float kReferralTop = kTilesTop + kTilesHeight + theme::kSpaceM;
constexpr float kReferralHeight = 290;
static_assert(kReferralTop + kReferralHeight + theme::kSpaceS <= 1920 - 220, "the referral card clears the bottom bar");
constexpr float kColumnWidth = 980;

}  // namespace


void BuildMainMenuScene(Engine& engine) {
  BuildBalanceDisplay(engine);
  GameObject& canvasObject = Screen(engine);

  // The player's card: picture, the name once, the phone number masked, and the
  // player's own id with its copy button.
  GameObject& card = Card(engine, canvasObject, "ProfileCard", {0, -kCardTop - kCardHeight / 2},
                         {kColumnWidth, kCardHeight});
  constexpr float kPicture = 210, kPictureX = 140;
  GameObject& ring = engine.CreateObject("PictureRing", card);
  RectTransform::Of(ring).Place({0, 0.5f}, {kPictureX, 0}, {kPicture + 20, kPicture + 20});
  ring.AddComponent<ImageWidget>(theme::kGold).shape = ImageWidget::Shape::Circle;
  GameObject& pictureObject = engine.CreateObject("rawImage", card);
  RectTransform::Of(pictureObject).Place({0, 0.5f}, {kPictureX, 0}, {kPicture, kPicture});
  RawImage& picture = pictureObject.AddComponent<RawImage>();
  GameObject& addPicture = engine.CreateObject("ADDprofilePic", card);
  RectTransform::Of(addPicture).Place({0, 0.5f}, {kPictureX, 0}, {kPicture, kPicture});
  addPicture.AddComponent<ImageWidget>(theme::kSurfaceSunken).shape = ImageWidget::Shape::Circle;
  IconAt(engine, addPicture, "ADDprofilePicIcon", Icon::Person, {0, -50}, 100, theme::kTeal);
  Label(engine, addPicture, "ADDprofilePicText", "+ Picture", theme::kTypeCaption, {0, -150}, {200, 44},
        theme::kInk).bold = true;
  addPicture.SetActive(false);
  constexpr float kTextLeft = kPictureX + kPicture / 2 + theme::kSpaceL;
  constexpr float kTextWidth = kColumnWidth - kTextLeft - theme::kSpaceL;
  auto leftLine = [&](const char* name, float fontSize, float y, float height, Color color) -> Text& {
    Text& t = Label(engine, card, name, "", fontSize, {0, 0}, {kTextWidth, height}, color);
    RectTransform::Of(t.gameObject()).Place({0, 1}, {kTextLeft + kTextWidth / 2, y}, {kTextWidth, height});
    t.alignment = TextAnchor::MiddleLeft;
    t.wrap = false;
    t.shrinkToFit = true;
    t.translate = false;  // the player's own data
    return t;
  };
  GameObject& idRow = Panel(engine, card, "PlayerIdRow", theme::kSurfaceSunken, {0, 1},
                            {kTextLeft + kTextWidth / 2, -185}, {kTextWidth, 126});
  idRow.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  idRow.GetComponent<ImageWidget>()->shadow = 0;
  PlayerIdCard& idCard = idRow.AddComponent<PlayerIdCard>();
  // The profile's own lines: "Player Name: ..." and "Phone Number: ...".
  Profile& profile = engine.CreateObject("Profile").AddComponent<Profile>();
  profile.PlayerName = &leftLine("PlayerName", theme::kTypeLabel, -56, 66, theme::kInk);
  profile.PlayerName->bold = true;
  profile.PhoneNumber = &leftLine("PhoneNumber", theme::kTypeCaption, -104, 40, theme::kInkMuted);
  constexpr float kIdWidth = kTextWidth - theme::kMinTouch - 2 * theme::kSpaceM;
  Text& idLabel = Label(engine, idRow, "PlayerIdLabel", "Your ID", theme::kTypeCaption - 6, {0, 0}, {kIdWidth, 36},
                        theme::kInkMuted);
  RectTransform::Of(idLabel.gameObject()).Place({0, 1}, {theme::kSpaceM + kIdWidth / 2, -34}, {kIdWidth, 36});
  idLabel.alignment = TextAnchor::MiddleLeft;
  idCard.idText = &Label(engine, idRow, "PlayerIdText", "", theme::kTypeCaption - 4, {0, 0}, {kIdWidth, 48});
  RectTransform::Of(idCard.idText->gameObject()).Place({0, 1}, {theme::kSpaceM + kIdWidth / 2, -82}, {kIdWidth, 48});
  idCard.idText->alignment = TextAnchor::MiddleLeft;
  idCard.idText->wrap = false;
  idCard.idText->shrinkToFit = true;  // a wide id stays clear of the copy button
  idCard.idText->translate = false;
  idCard.idText->bold = true;
  IconButton(engine, idRow, "CopyId", Icon::Copy, {-theme::kMinTouch / 2, 0}, [&idCard] { idCard.Copy(); },
             {1, 0.5f}, theme::kMinTouch, ButtonKind::Primary);
  idCard.copiedText = &Label(engine, card, "CopiedText", "Copied", theme::kTypeCaption, {0, 0}, {200, 44},
                             theme::kInkOnGold);
  RectTransform::Of(idCard.copiedText->gameObject()).Place({1, 1}, {-130, -50}, {200, 50});
  idCard.copiedText->bold = true;
  idCard.copiedText->gameObject().AddComponent<ImageWidget>(theme::kGoldLight).cornerRadius = 25;
  idCard.copiedText->gameObject().SetActive(false);

  MainMenuManager& menu = engine.CreateObject("MainMenuManager").AddComponent<MainMenuManager>();
  menu.rawImage = &picture;
  menu.ADDprofilePic = &addPicture;
  // The picture button over the card's picture, and the picker it opens.
  GameObject& pickButton = engine.CreateObject("PickProfilePic", card);
  RectTransform::Of(pickButton).Place({0, 0.5f}, {kPictureX, 0}, {kPicture + 20, kPicture + 20});
  Button& pick = pickButton.AddComponent<Button>();
  pick.colors.normal = Color(1, 1, 1, 0);
  pick.colors.pressed = Color(0, 0, 0, 0.15f);
  pick.style.cornerRadius = (kPicture + 20) / 2;
  pick.style.focusRing = theme::kFocus;
  pick.onClick.Add([&menu] { menu.PickProfilePic(); });
  menu.picturePicker = &BuildPicturePicker(engine, menu.gameObject(), canvasObject);
  GameObject& uploading = Overlay(engine, canvasObject, "lOADING").gameObject();
  GameObject& uploadingCard = Card(engine, uploading, "lOADINGCard", {0, 0}, {820, 300}, {0.5f, 0.5f});
  IconAt(engine, uploadingCard, "lOADINGIcon", Icon::Person, {0, -90}, 100, theme::kGoldDark);
  Label(engine, uploadingCard, "lOADINGText", "Uploading picture...", theme::kTypeHeading, {0, -210}, {760, 80});
  uploading.SetActive(false);
  menu.lOADING = &uploading;

  // Play: the duel on the hero card, the other modes two by two under it (online first,
  // then the board on this device).
  GameObject& hero = engine.CreateObject("HeroCard", canvasObject);
  RectTransform::Of(hero).Place({0.5f, 1}, {0, -kHeroTop - kHeroTileSize.y / 2}, kHeroTileSize);
  // The hero card moves: its shapes are painted apart from the still ones around it.
  SealDrawing(engine, hero, "HeroSealBefore");
  SealDrawing(engine, canvasObject, "HeroSealAfter");
  GameObject& play = engine.CreateObject("PlayEntries", canvasObject);
  RectTransform::Of(play).Place({0.5f, 1}, {0, -kTilesTop - kTilesHeight / 2}, {kColumnWidth, kTilesHeight});
  GridLayoutGroup& grid = play.AddComponent<GridLayoutGroup>();
  grid.cellSize = kMenuTileSize;
  grid.spacing = {kColumnWidth - 2 * kMenuTileSize.x, kTileRowGap};
  grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = 2;
  grid.childAlignment = ChildAlignment::UpperCenter;
  MenuEntries& entries = engine.CreateObject("MenuEntries").AddComponent<MenuEntries>();
  BuildMatchEntry(engine, canvasObject, hero, play);
  MenuTile(engine, play, "PlayComputer", "Board vs computer", MenuIcon::BoardComputer, ButtonKind::Primary,
           [&entries] { entries.PlayComputer(); });
  MenuTile(engine, play, "PlayOnDevice", "Board on one device", MenuIcon::BoardOnDevice, ButtonKind::Secondary,
           [&entries] { entries.PlayOnDevice(); });

  // Referral.
  GameObject& referralBox = Card(engine, canvasObject, "ReferralBox", {0, -kReferralTop - kReferralHeight / 2},
                                {kColumnWidth, kReferralHeight});
  IconAt(engine, referralBox, "ReferralCoin", Icon::Coin, {-420, -62}, 70, theme::kGold);
  Label(engine, referralBox, "ReferralTitle", "Have a friend's code?", theme::kTypeHeading - 4, {30, -62}, {800, 70})
      .alignment = TextAnchor::MiddleLeft;
  referralBox.transform().Find("ReferralTitle")->gameObject().GetComponent<Text>()->wrap = false;
  referralBox.transform().Find("ReferralTitle")->gameObject().GetComponent<Text>()->bold = true;
  Referral& referral = engine.CreateObject("Referral").AddComponent<Referral>();
  referral.ReferralCode = &Field(engine, referralBox, "ReferralCode", "Friend's player id", {-130, -172});
  RectTransform::Of(referral.ReferralCode->gameObject()).sizeDelta = {640, theme::kMinTouch};
  Button& claim = ButtonWith(engine, referralBox, "GetCoin", "Claim", {345, -172}, [&referral] { referral.GetCoin(); },
                             {230, 132});
  SetDefaultButton(referralBox, claim);
  referral.ReferralMessage =
      &Label(engine, referralBox, "ReferralMessage", "", theme::kTypeCaption, {0, -255}, {900, 50}, theme::kInk);

  // The shell carries the Down bar (rewards, sign-out); its rewarded-ad button is the
  // rewarded unit's.
  AllCanvas& shell = BuildShell(engine);
  engine.CreateObject("LogOut").AddComponent<LogOut>();
  BuildMenuSettings(engine, canvasObject);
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
  // The bar's badges: a free spin ready, an ad loaded.
  MenuBadges& badges = engine.CreateObject("MenuBadges").AddComponent<MenuBadges>();
  auto badgeOf = [&](const char* button, const char* badge) -> GameObject* {
    Button* b = ShellButton(engine, shell, button);
    Transform* t = b ? b->gameObject().transform().Find(badge) : nullptr;
    return t ? &t->gameObject() : nullptr;
  };
  badges.wheelBadge = badgeOf("RewardWheel", "FreeSpinBadge");
  badges.adBadge = badgeOf("RewardedAd", "AdReadyBadge");
  badges.adButton = rewarded._showAdButton;
  if (RewardScreens* screens = engine.FindComponent<RewardScreens>()) badges.wheelScreen = screens->rewardWheel.get();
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

  // Last, so it paints over the whole menu: the board entries' match set-up, then the
  // fade the menu rises out of.
  entries.setup = &BuildBoardSetupPanel(engine, canvasObject);
  FadeInOnLoad(engine, canvasObject);
}

}  // namespace khela
