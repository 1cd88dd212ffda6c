/*
 * Builds the sign-in screen in one pass: the canvas, the components that act on it, then each
 * panel, wiring the two together as it goes. Widgets reach the components as raw pointers stored
 * in their fields, and presses come back through lambdas that call the components' methods. The
 * email side's panels hang under one group and the phone side's under another, with small helpers
 * making the layers both sides need. Each panel except LoginPanel is switched off once it is
 * filled, so that is the form left active when the build ends.
 */
#include "scenes/sign_in_scene.h"

#include "accounts/auth_manager.h"
#include "accounts/phone_auth.h"
#include "accounts/text_animation.h"
#include "accounts/update_download.h"
#include "accounts/upload_profile_pic.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scenes/balance_display.h"
#include "scenes/language_switch.h"
#include "scenes/picture_picker_ui.h"
#include "scenes/sign_in_flow.h"
#include "scenes/dismiss_control.h"
#include "scenes/menu_motion.h"
#include "scenes/sign_in_resend.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {

// A full-screen busy layer: a card with the progress text and the countdown.
GameObject& BusyPanel(Engine& engine, GameObject& parent, Text*& countdown, TextAnimation*& progress) {
  // The layer comes back active, and the caller hides it after wiring. The two pointers are filled
  // by reference because the caller stores them in components of its own choice.
  GameObject& loading = Overlay(engine, parent, "Loading").gameObject();
  GameObject& box = Card(engine, loading, "LoadingBox", {0, 0}, {860, 680}, {0.5f, 0.5f});
  IconAt(engine, box, "LoadingCoin", Icon::Coin, {0, -110}, 120, theme::kGold);
  Text& text = Label(engine, box, "ProgressText", "", theme::kTypeHeading, {0, -230}, {800, 80});
  // The animation sits on an object of its own inside the card and is tied to ProgressText only by
  // the pointer set next.
  progress = &engine.CreateObject("TextAnimation", box).AddComponent<TextAnimation>();
  progress->TextToDisplay = &text;
  countdown = &Title(engine, box, "LoadingTime", "", {0, -330}, {800, 110}, 84, theme::kGoldDark);
  return loading;
}

// The no-network layer: a card with the message (and the phone side's buttons).
GameObject& NoNetworkPanel(Engine& engine, GameObject& parent, const char* name, const char* textName, float height) {
  // `height` must leave room for what the caller adds. At 400 the card holds just the icon and the
  // message, which ends at -240 - 45 = -285; the phone side asks for 640 to fit two buttons below
  // that.
  GameObject& layer = Overlay(engine, parent, name).gameObject();
  // The card takes its name from the layer, so "NoNetWork" gives "NoNetWorkCard". BuildSignInScene
  // looks the card up by that name to add buttons.
  GameObject& card = Card(engine, layer, (std::string(name) + "Card").c_str(), {0, 0}, {860, height}, {0.5f, 0.5f});
  IconAt(engine, card, "NoNetworkIcon", Icon::Refresh, {0, -110}, 110, theme::kDanger);
  Label(engine, card, textName, "No internet connection", theme::kTypeHeading, {0, -240}, {800, 90}).bold = true;
  return layer;
}

// A field with its label over it, so a filled field keeps its meaning: the label's top
// at `y`, the field under it; the next row starts kRowStep lower.
constexpr float kRowStep = 176;
// With y = -170 the label is centred at -190 and covers -170 to -210; after a gap of 6 the field's
// top edge is at -216. The next row starts at -346, so kMinTouch can grow to 130 before a field
// runs into the label below it.
InputField& LabeledField(Engine& engine, GameObject& form, const char* name, const char* label,
                         const char* placeholder, float y, ContentType type = ContentType::Standard) {
  Text& over = Label(engine, form, (std::string(name) + "Label").c_str(), label, theme::kTypeCaption, {0, y - 20},
                     {760, 40}, theme::kInkMuted);
  over.alignment = TextAnchor::MiddleLeft;
  over.bold = true;
  return Field(engine, form, name, placeholder, {0, y - 40 - 6 - theme::kMinTouch / 2}, type);
}

}  // namespace

// Meant to run once per scene load: Screen makes a new camera and canvas on each call, and nothing
// here looks for ones that already exist.
void BuildSignInScene(Engine& engine) {
  // Built first, so a sign-in's balance has its display before the menu opens.
  BuildBalanceDisplay(engine);
  GameObject& canvasObject = Screen(engine);
  Logo(engine, canvasObject, "Title", {0, -190}, 170);

  // The build leaves both groups active and switches only the panels inside them, so showing a
  // phone panel needs no change to the group around it.
  GameObject& email = Group(engine, canvasObject, "EmailScreens");
  GameObject& phone = Group(engine, canvasObject, "PhoneScreens");
  // These references name components held by engine objects, not locals, so the lambdas below may
  // capture them by reference and still be called after this function has returned. The components
  // have to live as long as the buttons do.
  AuthManager& auth = engine.CreateObject("AuthManager").AddComponent<AuthManager>();
  PhoneAuth& phoneAuth = engine.CreateObject("PhoneAuth").AddComponent<PhoneAuth>();
  SignInFlow& flow = engine.CreateObject("SignInFlow").AddComponent<SignInFlow>();
  flow.authManager = &auth;
  // Shared by the four forms, so they swap in place. A form is centred 100 below the screen's
  // centre and spans +600 to -800 from it, which leaves the language switch, at -870, just 70
  // under the lower edge. If either value changes, the switch has to move as well.
  const Vec2 formSize{920, 1400};
  const Vec2 formAt{0, -100};

  // Email sign-in.
  GameObject& login = Card(engine, email, "LoginPanel", formAt, formSize, {0.5f, 0.5f});
  flow.LoginPanel = &login;
  Title(engine, login, "LoginTitle", "Sign in", {0, -90}, {860, 100});
  auth.emailLoginField =
      &LabeledField(engine, login, "emailLoginField", "Email", "name@example.com", -170, ContentType::EmailAddress);
  auth.passwordLoginField = &LabeledField(engine, login, "passwordLoginField", "Password", "Your password",
                                          -170 - kRowStep, ContentType::Password);
  auth.passwordLoginVerifyField = &LabeledField(engine, login, "passwordLoginVerifyField", "Confirm password",
                                                "The same again", -170 - 2 * kRowStep, ContentType::Password);
  // The three rows end at -170 - 3 * 176 = -698, and this 64-high line centred on -730 starts
  // exactly there. A fourth row would push this line and all the buttons below it down.
  auth.warningLoginText = &Label(engine, login, "warningLoginText", "", theme::kTypeLabel, {0, -730}, {860, 64}, kWarning);
  Button& signIn = ButtonWith(engine, login, "LoginButton", "Sign in", {0, -840}, [&auth] { auth.LoginButton(); });
  ButtonWith(engine, login, "ForgetButton", "Forgot password", {0, -975}, [&auth] { auth.ForgetButton(); },
             {640, 126}, ButtonKind::Quiet);
  Label(engine, login, "LoginOr", "New here?", theme::kTypeCaption, {0, -1075}, {860, 50}, theme::kInkMuted);
  ButtonWith(engine, login, "ShowRegister", "Create an account", {0, -1165}, [&flow] { flow.ShowRegister(); },
             {640, 126}, ButtonKind::Quiet);
  ButtonWith(engine, login, "ShowPhone", "Sign in with phone", {0, -1300}, [&flow] { flow.ShowPhone(); },
             {640, 126}, ButtonKind::Quiet);
  // Each form sets the default on its own panel, so the default button goes with the form that is
  // showing.
  SetDefaultButton(login, signIn);

  // Registration.
  GameObject& reg = Card(engine, email, "RegisterPanel", formAt, formSize, {0.5f, 0.5f});
  flow.RegisterPanel = &reg;
  Title(engine, reg, "RegisterTitle", "Create an account", {0, -90}, {860, 100});
  // Five rows fit here: they start at -160, -336, -512, -688 and -864.
  auth.usernameRegisterField = &LabeledField(engine, reg, "usernameRegisterField", "User name", "The name others see", -160);
  auth.emailRegisterField = &LabeledField(engine, reg, "emailRegisterField", "Email", "name@example.com",
                                          -160 - kRowStep, ContentType::EmailAddress);
  auth.passwordRegisterField = &LabeledField(engine, reg, "passwordRegisterField", "Password", "Choose a password",
                                             -160 - 2 * kRowStep, ContentType::Password);
  auth.passwordRegisterVerifyField = &LabeledField(engine, reg, "passwordRegisterVerifyField", "Confirm password",
                                                   "The same again", -160 - 3 * kRowStep, ContentType::Password);
  auth.RegisterPhone = &LabeledField(engine, reg, "RegisterPhone", "Phone number", "01XXXXXXXXX", -160 - 4 * kRowStep,
                                     ContentType::IntegerNumber);
  auth.warningRegisterText =
      &Label(engine, reg, "warningRegisterText", "", theme::kTypeLabel, {0, -1060}, {860, 64}, kWarning);
  Button& registerButton =
      ButtonWith(engine, reg, "RegisterButton", "Register", {0, -1150}, [&auth] { auth.RegisterButton(); });
  ButtonWith(engine, reg, "ShowLogin", "I have an account", {0, -1296}, [&flow] { flow.ShowLogin(); }, {640, 126},
             ButtonKind::Quiet);
  SetDefaultButton(reg, registerButton);
  // Hidden only once it is filled; SignInFlow keeps the pointer through which it can be shown
  // again.
  reg.SetActive(false);

  // The picture step after registration: pick a picture (or skip), see the crop, and
  // the menu opens once it is uploaded. The picker opens over it.
  GameObject& picture = Card(engine, email, "PicturePanel", formAt, formSize, {0.5f, 0.5f});
  flow.PicturePanel = &picture;
  Title(engine, picture, "PictureTitle", "Welcome to Khela!", {0, -100}, {860, 110});
  GameObject& bonus = Panel(engine, picture, "PictureBonus", theme::kSurfaceSunken, {0.5f, 1}, {0, -232}, {760, 116});
  // Panel gives a sized, opaque box a shadow. This strip is sunk into the card, so the shadow is
  // taken off again. The ImageWidget is there because Panel adds one.
  bonus.GetComponent<ImageWidget>()->shadow = 0;
  IconAt(engine, bonus, "PictureBonusCoin", Icon::Coin, {-310, 0}, 76, theme::kGold, {0.5f, 0.5f});
  // The offset of -58 is half the strip's height of 116, so the text is centred in it although
  // labels hang from the top edge. Its left side is at 44 - 300 = -256, clear of the coin, which
  // ends at -272.
  Label(engine, bonus, "PictureHint", "You start with 50 coins. Add a profile picture?", theme::kTypeCaption, {44, -58},
        {600, 104})
      .alignment = TextAnchor::MiddleLeft;
  // Where the crop shows; until then a ring with a person in it.
  GameObject& frame = engine.CreateObject("PictureFrame", picture);
  RectTransform::Of(frame).Place({0.5f, 1}, {0, -560}, {440, 440});
  frame.AddComponent<ImageWidget>(theme::kGold).shape = ImageWidget::Shape::Circle;
  GameObject& frameInside = engine.CreateObject("PictureFrameInside", frame);
  // The inset of 12 on each side leaves a 416 disc on the 440 gold one, and the gold still visible
  // around it is the ring.
  RectTransform::Of(frameInside).Stretch(12, 12, 12, 12);
  frameInside.AddComponent<ImageWidget>(theme::kSurfaceSunken).shape = ImageWidget::Shape::Circle;
  IconAt(engine, frameInside, "PictureFramePerson", Icon::Person, {0, 0}, 220, theme::kFieldBorder, {0.5f, 0.5f});
  // Shares the frame's centre at -560 and is smaller than the ring's inner disc is wide, 400
  // against 416. If the frame moves, this has to move with it.
  GameObject& holder = engine.CreateObject("croppedImageHolder", picture);
  RectTransform::Of(holder).Place({0.5f, 1}, {0, -560}, {400, 400});
  Text& sizeLabel = Label(engine, picture, "croppedImageSize", "", theme::kTypeCaption, {0, -818}, {860, 56},
                          theme::kInkMuted);
  // The picker supplies the component, but the preview widgets belong to this panel. They are
  // handed over here, before any press can reach PickProfilePic.
  UploadProfilePic& step = BuildPicturePicker(engine, picture, email);
  step.croppedImageHolder = &holder.AddComponent<RawImage>();
  step.croppedImageSize = &sizeLabel;
  // The preview and its size line start hidden, so the person in the ring is what shows before a
  // picture is chosen.
  holder.SetActive(false);
  sizeLabel.gameObject().SetActive(false);
  Button& pick = ButtonWith(engine, picture, "PickProfilePic", "Choose a picture", {0, -960},
                            [&step] { step.PickProfilePic(); });
  ButtonWith(engine, picture, "SkipPicture", "Skip", {0, -1110}, [&flow] { flow.SkipPicture(); }, {640, 126},
             ButtonKind::Quiet);
  SetDefaultButton(picture, pick);
  picture.SetActive(false);

  // The update window: opened from the sign-in screen, it downloads, checks and opens
  // the new version.
  Layer& updateLayer = Dialog(engine, email, "UpdateWindow", {920, 800}, {0, 0}, [&flow] { flow.CloseUpdate(); });
  GameObject& updateWindow = updateLayer.gameObject();
  IconAt(engine, updateWindow, "UpdateIcon", Icon::Refresh, {0, -90}, 96, theme::kTeal);
  Title(engine, updateWindow, "UpdateTitle", "Update Khela", {0, -190}, {680, 100});
  // The download component sits on the window itself, so it is active only while the window is.
  // AuthManager gets a pointer to it, because the Download button goes through `auth` and not
  // straight to this component.
  UpdateDownload& update = updateWindow.AddComponent<UpdateDownload>();
  auth.update = &update;
  GameObject& sliderObject = engine.CreateObject("DownloadPrograssView", updateWindow);
  RectTransform::Of(sliderObject).Place({0.5f, 1}, {0, -300}, {760, 56});
  Slider& slider = sliderObject.AddComponent<Slider>();
  slider.SetRange(0, 100);
  // The slider only shows progress and must not be dragged. Being non-interactable it is drawn in
  // its disabled colour, which is why that colour is set below and not the normal one.
  slider.interactable = false;
  slider.colors.disabled = theme::kSurfaceSunken;
  slider.fillColor = theme::kGold;
  // Half of the slider's height of 56, which makes its ends fully round.
  slider.style.cornerRadius = 28;
  slider.style.border = theme::kSurfaceEdge;
  slider.style.borderWidth = theme::kBorder;
  update.DownloadPrograssView = &slider;
  // Starts at "0 %" to agree with the slider, whose range of 0 to 100 lets one number serve both.
  update.PrograssBar = &Label(engine, updateWindow, "PrograssBar", "0 %", theme::kTypeHeading, {0, -380}, {760, 70});
  update.PrograssBar->bold = true;
  update.UpdateMessage =
      &Label(engine, updateWindow, "UpdateMessage", "", theme::kTypeLabel, {0, -460}, {860, 70}, kWarning);
  Button& download =
      ButtonWith(engine, updateWindow, "DownloadUpdate", "Download", {0, -570}, [&auth] { auth.DownloadUpdate(); });
  // Calls the same CloseUpdate as the Dialog's escape handler above, so both ways out leave the
  // same state.
  DismissControl(engine, updateWindow, "CloseUpdate", [&flow] { flow.CloseUpdate(); });
  SetDefaultButton(updateWindow, download);
  flow.UpdateWindow = &updateWindow;
  updateWindow.SetActive(false);
  // Placed on the canvas and not in the email group, so it does not depend on which side's panels
  // are showing.
  Button& showUpdate = ButtonWith(engine, canvasObject, "ShowUpdate", "Update", {390, -90}, [&flow] { flow.ShowUpdate(); },
                                  {250, 126}, ButtonKind::Quiet);
  // Replaces the size ButtonWith worked out from the button's height. The lookup can be used
  // without a check because ButtonWith gives each button a Text child.
  showUpdate.gameObject().GetComponentInChildren<Text>()->fontSize = theme::kTypeLabel;
  // Below the forms, on every sign-in screen.
  // Held to the form (from the screen's centre, as the form is), so a taller phone
  // screen keeps it under the form instead of over its last button.
  BuildLanguageSwitch(engine, canvasObject, {0, -870}, {0.5f, 0.5f});

  // Email busy and no-network layers.
  Text* countdown = nullptr;
  TextAnimation* progress = nullptr;
  // Fills `countdown` and `progress`; both are null until this call returns, so the assignments
  // below have to follow it.
  GameObject& loading = BusyPanel(engine, email, countdown, progress);
  auth.Loading = &loading;
  auth.LoadingTime = countdown;
  flow.loadingText = progress;
  // When the kept sign-in's balance cannot be read: try again, or sign out.
  GameObject& box = loading.transform().Find("LoadingBox")->gameObject();
  // The group fills the box, so its children keep the box's coordinates. Its message is at -330,
  // the same place as the countdown, and the two would overlap if both had text at once.
  GameObject& loadFailed = Group(engine, box, "LoadFailed");
  Label(engine, loadFailed, "LoadFailedText", "Your coins could not be loaded.", theme::kTypeLabel, {0, -330}, {800, 64},
        kWarning);
  // Two buttons of 360 centred at -200 and 200 leave a gap of 40 between them and stay inside the
  // 860-wide box.
  Button& retry =
      ButtonWith(engine, loadFailed, "RetryLoad", "Try again", {-200, -470}, [&auth] { auth.RetryLoad(); }, {360, 132});
  ButtonWith(engine, loadFailed, "LoadSignOut", "Sign out", {200, -470}, [&auth] { auth.LoadSignOut(); }, {360, 132},
             ButtonKind::Quiet);
  SetDefaultButton(loading, retry);
  auth.LoadFailed = &loadFailed;
  // Switched off separately from the layer, so that showing Loading brings up only the progress
  // and countdown. LoadFailed has to be shown by its own pointer.
  loadFailed.SetActive(false);
  loading.SetActive(false);

  GameObject& noNetwork = NoNetworkPanel(engine, email, "NoNetwork", "NoNetworkText", 400);
  auth.NoNetwork = &noNetwork;
  noNetwork.SetActive(false);

  // Phone sign-in.
  GameObject& phonePanel = Card(engine, phone, "PhonePanel", formAt, formSize, {0.5f, 0.5f});
  // Uses the same place and size as the email forms, so moving between the two sides changes only
  // the content.
  flow.PhonePanel = &phonePanel;
  Title(engine, phonePanel, "PhoneTitle", "Sign in with phone", {0, -90}, {860, 100});
  phoneAuth.PlayerName = &LabeledField(engine, phonePanel, "PlayerName", "Your name", "The name others see", -170);
  phoneAuth.phoneNumber =
      &LabeledField(engine, phonePanel, "phoneNumber", "Phone number", "01XXXXXXXXX", -170 - kRowStep);
  phoneAuth.Gamil = &LabeledField(engine, phonePanel, "Gamil", "Email", "name@example.com", -170 - 2 * kRowStep,
                                  ContentType::EmailAddress);
  phoneAuth.DT = &Label(engine, phonePanel, "DT", "", theme::kTypeLabel, {0, -736}, {860, 64}, kWarning);
  Button& sendCode =
      ButtonWith(engine, phonePanel, "ChackLgin", "Send code", {0, -846}, [&phoneAuth] { phoneAuth.ChackLgin(); });
  ButtonWith(engine, phonePanel, "ShowLogin", "Sign in with email", {0, -992}, [&flow] { flow.ShowLogin(); },
             {640, 126}, ButtonKind::Quiet);
  SetDefaultButton(phonePanel, sendCode);
  phonePanel.SetActive(false);

  // The code panel opens over the phone form.
  Layer& otpLayer = Dialog(engine, phone, "OtpPanel", {920, 780}, {0, 0}, [&phoneAuth] { phoneAuth.CancelOtp(); });
  // Escape and the dismiss control below both call CancelOtp, so a code entry is abandoned in one
  // way only.
  GameObject& otp = otpLayer.gameObject();
  Title(engine, otp, "OtpTitle", "Enter the code", {0, -90}, {640, 100});
  // Says where the code went (ink) or why it was refused (PhoneAuth turns it red).
  phoneAuth.OtpMessage = &Label(engine, otp, "OtpMessage", "", theme::kTypeLabel, {0, -200}, {860, 100}, theme::kInk);
  phoneAuth.OtpField = &Field(engine, otp, "OtpField", "6-digit code", {0, -330}, ContentType::IntegerNumber);
  // Field sets a general limit of 64, so the limit for a code has to be set after that call.
  phoneAuth.OtpField->characterLimit = 6;
  phoneAuth.OtpField->alignment = TextAnchor::MiddleCenter;
  phoneAuth.OtpField->fontSize = theme::kTypeHeading;
  // Only the size changes, and the field stays centred at -330. It now spans -260 to -400, 10
  // below the message, which ends at -250.
  RectTransform::Of(phoneAuth.OtpField->gameObject()).sizeDelta = {520, 140};
  Button& verify = ButtonWith(engine, otp, "VerifyOtp", "Verify", {0, -490}, [&phoneAuth] { phoneAuth.VerifyOtp(); });
  Button& resend = ButtonWith(engine, otp, "ResendOtp", ResendCountdown::kReady, {0, -640},
                              [&phoneAuth] { phoneAuth.ResendOtp(); }, {520, 126}, ButtonKind::Quiet);
  // The countdown sits on the resend button's own object, inside the code panel, so opening the
  // panel enables it and starts a new wait.
  ResendCountdown& resendWait = resend.gameObject().AddComponent<ResendCountdown>();
  resendWait.button = &resend;
  resendWait.caption = resend.gameObject().GetComponentInChildren<Text>();
  resendWait.caption->wrap = false;  // the countdown stays on one line in every language
  // With wrapping off, a long caption would run past the 520-wide button; shrinking keeps it
  // inside.
  resendWait.caption->shrinkToFit = true;
  // A second listener beside ResendOtp. It does not look at how the resend went, so each press
  // starts the full wait of 30 s again.
  resend.onClick.Add([&resendWait] { resendWait.Restart(); });
  DismissControl(engine, otp, "CancelOtp", [&phoneAuth] { phoneAuth.CancelOtp(); });
  SetDefaultButton(otp, verify);
  phoneAuth.OtpPanel = &otp;
  otp.SetActive(false);

  Text* phoneCountdown = nullptr;
  TextAnimation* phoneProgress = nullptr;
  // The phone side gets a busy layer of its own under its own group, so PhoneAuth can show it
  // without touching AuthManager's.
  GameObject& phoneLoading = BusyPanel(engine, phone, phoneCountdown, phoneProgress);
  phoneAuth.Loading = &phoneLoading;
  phoneAuth.animation = phoneProgress;
  phoneLoading.SetActive(false);

  GameObject& noNetWork = NoNetworkPanel(engine, phone, "NoNetWork", "NoNetWorkText", 640);
  // The lookup depends on the name NoNetworkPanel builds and its result is used unchecked, so a
  // new layer name must be changed here too.
  GameObject& noNetWorkCard = noNetWork.transform().Find("NoNetWorkCard")->gameObject();
  // The message ends at -285, so the buttons at -380 and -530 lie under it and inside the card's
  // 640.
  Button& restart = ButtonWith(engine, noNetWorkCard, "Restart", "Try again", {0, -380},
                               [&phoneAuth] { phoneAuth.Restart(); });
  ButtonWith(engine, noNetWorkCard, "Quit", "Quit", {0, -530}, [&phoneAuth] { phoneAuth.Quit(); }, {640, 126},
             ButtonKind::Danger);
  SetDefaultButton(noNetWork, restart);
  phoneAuth.NoNetWork = &noNetWork;
  noNetWork.SetActive(false);
  // Comes last, when all that belongs to the canvas is already in place under it.
  FadeInOnLoad(engine, canvasObject);
}

}  // namespace khela
