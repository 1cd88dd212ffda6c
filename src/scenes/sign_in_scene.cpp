#include "scenes/sign_in_scene.h"

#include "accounts/auth_manager.h"
#include "accounts/phone_auth.h"
#include "accounts/text_animation.h"
#include "accounts/update_download.h"
#include "accounts/upload_profile_pic.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scenes/balance_display.h"
#include "scenes/picture_picker_ui.h"
#include "scenes/sign_in_flow.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {

// A full-screen busy panel with its countdown and progress text.
GameObject& BusyPanel(Engine& engine, GameObject& parent, Text*& countdown, TextAnimation*& progress) {
  GameObject& loading = Panel(engine, parent, "Loading", Color(0, 0, 0, 0.75f));
  GameObject& box = Panel(engine, loading, "LoadingBox", kPanel, {0.5f, 0.5f}, {0, 0}, {860, 620});
  Text& text = Label(engine, box, "ProgressText", "", 52, {0, -90}, {800, 90});
  progress = &engine.CreateObject("TextAnimation", box).AddComponent<TextAnimation>();
  progress->TextToDisplay = &text;
  countdown = &Label(engine, box, "LoadingTime", "", 72, {0, -200}, {800, 110});
  countdown->bold = true;
  return loading;
}

}  // namespace

void BuildSignInScene(Engine& engine) {
  GameObject& cameraObject = engine.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<Camera>().backgroundColor = kBackground;

  // Built here too, so a sign-in's balance has its display before the menu opens.
  BuildBalanceDisplay(engine);

  GameObject& canvasObject = engine.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  RectTransform::Of(canvasObject);
  Panel(engine, canvasObject, "Background", kBackground);
  Label(engine, canvasObject, "Title", "Khela", 110, {0, -150}, {1000, 160}, Color::White()).bold = true;

  GameObject& email = Group(engine, canvasObject, "EmailScreens");
  GameObject& phone = Group(engine, canvasObject, "PhoneScreens");
  AuthManager& auth = engine.CreateObject("AuthManager").AddComponent<AuthManager>();
  PhoneAuth& phoneAuth = engine.CreateObject("PhoneAuth").AddComponent<PhoneAuth>();
  SignInFlow& flow = engine.CreateObject("SignInFlow").AddComponent<SignInFlow>();
  flow.authManager = &auth;

  // Email sign-in.
  GameObject& login = Panel(engine, email, "LoginPanel", kPanel, {0.5f, 0.5f}, {0, -40}, {920, 1300});
  flow.LoginPanel = &login;
  Label(engine, login, "LoginTitle", "Sign in", 64, {0, -70}, {860, 90}).bold = true;
  auth.emailLoginField = &Field(engine, login, "emailLoginField", "Email", {0, -190}, ContentType::EmailAddress);
  auth.passwordLoginField = &Field(engine, login, "passwordLoginField", "Password", {0, -310}, ContentType::Password);
  auth.passwordLoginVerifyField =
      &Field(engine, login, "passwordLoginVerifyField", "Confirm password", {0, -430}, ContentType::Password);
  auth.warningLoginText = &Label(engine, login, "warningLoginText", "", 40, {0, -530}, {860, 70}, kWarning);
  ButtonWith(engine, login, "LoginButton", "Sign in", {0, -640}, [&auth] { auth.LoginButton(); });
  ButtonWith(engine, login, "ForgetButton", "Forgot password", {0, -780}, [&auth] { auth.ForgetButton(); });
  ButtonWith(engine, login, "ShowRegister", "Create an account", {0, -920}, [&flow] { flow.ShowRegister(); });
  ButtonWith(engine, login, "ShowPhone", "Sign in with phone", {0, -1060}, [&flow] { flow.ShowPhone(); });

  // Registration.
  GameObject& reg = Panel(engine, email, "RegisterPanel", kPanel, {0.5f, 0.5f}, {0, -40}, {920, 1300});
  flow.RegisterPanel = &reg;
  Label(engine, reg, "RegisterTitle", "Create an account", 64, {0, -70}, {860, 90}).bold = true;
  auth.usernameRegisterField = &Field(engine, reg, "usernameRegisterField", "User name", {0, -180});
  auth.emailRegisterField = &Field(engine, reg, "emailRegisterField", "Email", {0, -290}, ContentType::EmailAddress);
  auth.passwordRegisterField =
      &Field(engine, reg, "passwordRegisterField", "Password", {0, -400}, ContentType::Password);
  auth.passwordRegisterVerifyField =
      &Field(engine, reg, "passwordRegisterVerifyField", "Confirm password", {0, -510}, ContentType::Password);
  auth.RegisterPhone = &Field(engine, reg, "RegisterPhone", "Phone number", {0, -620}, ContentType::IntegerNumber);
  auth.warningRegisterText = &Label(engine, reg, "warningRegisterText", "", 40, {0, -720}, {860, 70}, kWarning);
  ButtonWith(engine, reg, "RegisterButton", "Register", {0, -830}, [&auth] { auth.RegisterButton(); });
  ButtonWith(engine, reg, "ShowLogin", "I have an account", {0, -970}, [&flow] { flow.ShowLogin(); });
  reg.SetActive(false);

  // The picture step after registration: pick a picture (or skip), see the crop, and
  // the menu opens once it is uploaded. The picker opens over it.
  GameObject& picture = Panel(engine, email, "PicturePanel", kPanel, {0.5f, 0.5f}, {0, -40}, {920, 1300});
  flow.PicturePanel = &picture;
  Label(engine, picture, "PictureTitle", "Welcome to Khela!", 60, {0, -80}, {860, 90}).bold = true;
  Label(engine, picture, "PictureHint", "You start with 50 coins. Add a profile picture?", 36, {0, -170}, {860, 70});
  GameObject& holder = engine.CreateObject("croppedImageHolder", picture);
  RectTransform::Of(holder).Place({0.5f, 1}, {0, -460}, {400, 400});
  Text& sizeLabel = Label(engine, picture, "croppedImageSize", "", 34, {0, -700}, {860, 60});
  UploadProfilePic& step = BuildPicturePicker(engine, picture, email);
  step.croppedImageHolder = &holder.AddComponent<RawImage>();
  step.croppedImageSize = &sizeLabel;
  holder.SetActive(false);
  sizeLabel.gameObject().SetActive(false);
  ButtonWith(engine, picture, "PickProfilePic", "Choose a picture", {0, -900}, [&step] { step.PickProfilePic(); });
  ButtonWith(engine, picture, "SkipPicture", "Skip", {0, -1040}, [&flow] { flow.SkipPicture(); });
  picture.SetActive(false);

  // The update window: opened from the sign-in screen, it downloads, checks and opens
  // the new version.
  GameObject& updateWindow = Panel(engine, email, "UpdateWindow", kPanel, {0.5f, 0.5f}, {0, 0}, {920, 700});
  Label(engine, updateWindow, "UpdateTitle", "Update Khela", 60, {0, -80}, {860, 90}).bold = true;
  UpdateDownload& update = updateWindow.AddComponent<UpdateDownload>();
  auth.update = &update;
  GameObject& sliderObject = engine.CreateObject("DownloadPrograssView", updateWindow);
  RectTransform::Of(sliderObject).Place({0.5f, 1}, {0, -220}, {760, 60});
  Slider& slider = sliderObject.AddComponent<Slider>();
  slider.SetRange(0, 100);
  slider.interactable = false;
  update.DownloadPrograssView = &slider;
  update.PrograssBar = &Label(engine, updateWindow, "PrograssBar", "0 %", 44, {0, -310}, {760, 70});
  update.UpdateMessage = &Label(engine, updateWindow, "UpdateMessage", "", 36, {0, -390}, {860, 70}, kWarning);
  ButtonWith(engine, updateWindow, "DownloadUpdate", "Download", {0, -500}, [&auth] { auth.DownloadUpdate(); });
  ButtonWith(engine, updateWindow, "CloseUpdate", "Close", {0, -620}, [&flow] { flow.CloseUpdate(); }, {300, 90});
  flow.UpdateWindow = &updateWindow;
  updateWindow.SetActive(false);
  ButtonWith(engine, canvasObject, "ShowUpdate", "Update", {400, -60}, [&flow] { flow.ShowUpdate(); }, {220, 80});

  // Email busy and no-network panels.
  Text* countdown = nullptr;
  TextAnimation* progress = nullptr;
  GameObject& loading = BusyPanel(engine, email, countdown, progress);
  auth.Loading = &loading;
  auth.LoadingTime = countdown;
  flow.loadingText = progress;
  // When the kept sign-in's balance cannot be read: try again, or sign out.
  GameObject& box = loading.transform().Find("LoadingBox")->gameObject();
  GameObject& loadFailed = Group(engine, box, "LoadFailed");
  Label(engine, loadFailed, "LoadFailedText", "Your coins could not be loaded.", 40, {0, -310}, {800, 70}, kWarning);
  ButtonWith(engine, loadFailed, "RetryLoad", "Try again", {0, -400}, [&auth] { auth.RetryLoad(); }, {360, 110});
  ButtonWith(engine, loadFailed, "LoadSignOut", "Sign out", {0, -530}, [&auth] { auth.LoadSignOut(); }, {360, 110});
  auth.LoadFailed = &loadFailed;
  loadFailed.SetActive(false);
  loading.SetActive(false);

  GameObject& noNetwork = Panel(engine, email, "NoNetwork", Color(0, 0, 0, 0.8f));
  Label(engine, noNetwork, "NoNetworkText", "No internet connection", 56, {0, -800}, {1000, 100}, Color::White());
  auth.NoNetwork = &noNetwork;
  noNetwork.SetActive(false);

  // Phone sign-in.
  GameObject& phonePanel = Panel(engine, phone, "PhonePanel", kPanel, {0.5f, 0.5f}, {0, -40}, {920, 1100});
  flow.PhonePanel = &phonePanel;
  Label(engine, phonePanel, "PhoneTitle", "Sign in with phone", 60, {0, -70}, {860, 90}).bold = true;
  phoneAuth.PlayerName = &Field(engine, phonePanel, "PlayerName", "Your name", {0, -190});
  phoneAuth.phoneNumber = &Field(engine, phonePanel, "phoneNumber", "Phone number", {0, -310});
  phoneAuth.Gamil = &Field(engine, phonePanel, "Gamil", "Email", {0, -430}, ContentType::EmailAddress);
  phoneAuth.DT = &Label(engine, phonePanel, "DT", "", 40, {0, -530}, {860, 70}, kWarning);
  ButtonWith(engine, phonePanel, "ChackLgin", "Send code", {0, -640}, [&phoneAuth] { phoneAuth.ChackLgin(); });
  ButtonWith(engine, phonePanel, "ShowLogin", "Sign in with email", {0, -780}, [&flow] { flow.ShowLogin(); });
  phonePanel.SetActive(false);

  GameObject& otp = Panel(engine, phone, "OtpPanel", kPanel, {0.5f, 0.5f}, {0, -40}, {920, 1100});
  Label(engine, otp, "OtpTitle", "Enter the code", 60, {0, -70}, {860, 90}).bold = true;
  phoneAuth.OtpMessage = &Label(engine, otp, "OtpMessage", "", 38, {0, -170}, {860, 90}, kWarning);
  phoneAuth.OtpField = &Field(engine, otp, "OtpField", "6-digit code", {0, -290}, ContentType::IntegerNumber);
  phoneAuth.OtpField->characterLimit = 6;
  ButtonWith(engine, otp, "VerifyOtp", "Verify", {0, -420}, [&phoneAuth] { phoneAuth.VerifyOtp(); });
  ButtonWith(engine, otp, "ResendOtp", "Resend", {0, -560}, [&phoneAuth] { phoneAuth.ResendOtp(); });
  ButtonWith(engine, otp, "CancelOtp", "Cancel", {0, -700}, [&phoneAuth] { phoneAuth.CancelOtp(); });
  phoneAuth.OtpPanel = &otp;
  otp.SetActive(false);

  Text* phoneCountdown = nullptr;
  TextAnimation* phoneProgress = nullptr;
  GameObject& phoneLoading = BusyPanel(engine, phone, phoneCountdown, phoneProgress);
  phoneAuth.Loading = &phoneLoading;
  phoneAuth.animation = phoneProgress;
  phoneLoading.SetActive(false);

  GameObject& noNetWork = Panel(engine, phone, "NoNetWork", Color(0, 0, 0, 0.8f));
  Label(engine, noNetWork, "NoNetWorkText", "No internet connection", 56, {0, -700}, {1000, 100}, Color::White());
  ButtonWith(engine, noNetWork, "Restart", "Try again", {0, -900}, [&phoneAuth] { phoneAuth.Restart(); });
  ButtonWith(engine, noNetWork, "Quit", "Quit", {0, -1040}, [&phoneAuth] { phoneAuth.Quit(); });
  phoneAuth.NoNetWork = &noNetWork;
  noNetWork.SetActive(false);
}

}  // namespace khela
