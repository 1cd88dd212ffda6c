#include "scenes/main_menu_scene.h"

#include "accounts/log_out.h"
#include "accounts/main_menu_manager.h"
#include "accounts/profile.h"
#include "accounts/referral.h"
#include "ads/ads_initializer.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ad_units_ui.h"
#include "scenes/board_setup_panel.h"
#include "scenes/menu_entries.h"
#include "scenes/reward_screens.h"
#include "scenes/shell_ui.h"
#include "shell/all_canvas.h"
#include "wallet/free_coin_animation.h"
#include "scenes/picture_picker_ui.h"
#include "scenes/balance_display.h"
#include "scenes/ui_kit.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;


void BuildMainMenuScene(Engine& engine) {
  GameObject& cameraObject = engine.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<Camera>().backgroundColor = kBackground;

  BuildBalanceDisplay(engine);

  GameObject& canvasObject = engine.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  RectTransform::Of(canvasObject);
  Panel(engine, canvasObject, "Background", kBackground);

  // Profile card.
  GameObject& card = Panel(engine, canvasObject, "ProfileCard", kPanel, {0.5f, 1}, {0, -330}, {980, 340});
  GameObject& pictureObject = engine.CreateObject("rawImage", card);
  RectTransform::Of(pictureObject).Place({0, 0.5f}, {150, 0}, {240, 240});
  RawImage& picture = pictureObject.AddComponent<RawImage>();
  GameObject& addPicture = engine.CreateObject("ADDprofilePic", card);
  RectTransform::Of(addPicture).Place({0, 0.5f}, {150, 0}, {240, 240});
  addPicture.AddComponent<ImageWidget>(Color::RGB8(0xd8, 0xd2, 0xc0)).shape = ImageWidget::Shape::Circle;
  Label(engine, addPicture, "ADDprofilePicText", "+ Picture", 34, {0, -120}, {240, 60});
  addPicture.SetActive(false);
  Profile& profile = engine.CreateObject("Profile").AddComponent<Profile>();
  profile.PlayerName = &Label(engine, card, "PlayerName", "", 42, {140, -110}, {640, 70});
  profile.PlayerName->alignment = TextAnchor::MiddleLeft;
  profile.PhoneNumber = &Label(engine, card, "PhoneNumber", "", 38, {140, -200}, {640, 70});
  profile.PhoneNumber->alignment = TextAnchor::MiddleLeft;

  MainMenuManager& menu = engine.CreateObject("MainMenuManager").AddComponent<MainMenuManager>();
  menu.rawImage = &picture;
  menu.ADDprofilePic = &addPicture;
  // The picture button over the card's picture, and the picker it opens.
  GameObject& pickButton = engine.CreateObject("PickProfilePic", card);
  RectTransform::Of(pickButton).Place({0, 0.5f}, {150, 0}, {240, 240});
  Button& pick = pickButton.AddComponent<Button>();
  pick.colors.normal = Color(1, 1, 1, 0);
  pick.colors.pressed = Color(0, 0, 0, 0.15f);
  pick.onClick.Add([&menu] { menu.PickProfilePic(); });
  menu.picturePicker = &BuildPicturePicker(engine, menu.gameObject(), canvasObject);
  GameObject& uploading = Panel(engine, canvasObject, "lOADING", Color(0, 0, 0, 0.7f));
  Label(engine, uploading, "lOADINGText", "Uploading picture...", 52, {0, -900}, {1000, 100}, Color::White());
  uploading.SetActive(false);
  menu.lOADING = &uploading;

  // Play entries. Hidden ones wait for their features.
  GameObject& play = Group(engine, canvasObject, "PlayEntries");
  MenuEntries& entries = engine.CreateObject("MenuEntries").AddComponent<MenuEntries>();
  struct Entry { const char* name; const char* caption; float y; };
  const Entry waiting[] = {{"PublicMatch", "Play for coins", -560}, {"PrivateRoom", "Private room", -690}};
  for (const Entry& e : waiting) ButtonWith(engine, play, e.name, e.caption, {0, e.y}, [] {}).gameObject().SetActive(false);
  ButtonWith(engine, play, "PlayComputer", "Board vs computer", {0, -820}, [&entries] { entries.PlayComputer(); });
  ButtonWith(engine, play, "PlayOnDevice", "Board on one device", {0, -950}, [&entries] { entries.PlayOnDevice(); });

  // Referral.
  GameObject& referralBox = Panel(engine, canvasObject, "ReferralBox", kPanel, {0.5f, 1}, {0, -1230}, {980, 360});
  Label(engine, referralBox, "ReferralTitle", "Have a friend's code?", 44, {0, -50}, {900, 70}).bold = true;
  Referral& referral = engine.CreateObject("Referral").AddComponent<Referral>();
  referral.ReferralCode = &Field(engine, referralBox, "ReferralCode", "Friend's player id", {-120, -150});
  RectTransform::Of(referral.ReferralCode->gameObject()).sizeDelta = {620, 100};
  ButtonWith(engine, referralBox, "GetCoin", "Claim", {340, -150}, [&referral] { referral.GetCoin(); }, {240, 100});
  referral.ReferralMessage = &Label(engine, referralBox, "ReferralMessage", "", 38, {0, -260}, {900, 70}, kInk);

  // The shell carries the Down bar (rewards, sign-out); its rewarded-ad button is the
  // rewarded unit's.
  AllCanvas& shell = BuildShell(engine);
  engine.CreateObject("LogOut").AddComponent<LogOut>();
  // The ad units' status lines, under the screens that open over the menu.
  Text& rewardedLog = Label(engine, canvasObject, "RewardedLog", "", 28, {0, -1500}, {1000, 50}, Color::RGB8(0xc8, 0xd8, 0xcc));
  Text& adsLog = Label(engine, canvasObject, "AdsLog", "", 28, {0, -1550}, {1000, 50}, Color::RGB8(0xc8, 0xd8, 0xcc));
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

  // Last, so it paints over the whole menu: the board entries' match set-up.
  entries.setup = &BuildBoardSetupPanel(engine, canvasObject);
}

}  // namespace khela
