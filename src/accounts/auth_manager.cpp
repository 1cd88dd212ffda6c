/*
 * Carries a player from the email forms, or from a kept sign-in, to the main menu. The start-up
 * check hands over auth and DBreference, and the routines poll auth frame by frame until it is
 * set. A button goes through Begin, which starts one form routine; sign-in continues in
 * DownloadProfile and registration in Uploadprofile, while a kept sign-in takes LoadCoinData.
 * Waitng is the shared busy flag: OnUpdate turns it into the Loading panel, and EndBusy clears it
 * when a form step stops with a message. StoreIdentity has to run before a scene change that
 * relies on the saved player id.
 */
#include "accounts/auth_manager.h"

#include "accounts/auth_messages.h"
#include "accounts/sign_out.h"
#include "accounts/update_download.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "wallet/coin_value.h"
#include "wallet/private_data.h"

namespace khela {
namespace {

constexpr int kMainMenu = 1;
constexpr const char* kNoServer = "No connection to the server. Try again.";

// Returns a reference, so the fallback for a null field is a static string that outlives the call.
// A field that is not set in the scene therefore reads as blank and meets the same checks as one
// left empty.
const std::string& TextOf(const InputField* field) {
  static const std::string empty;
  return field ? field->text() : empty;
}

// OnUpdate calls this each frame, so SetActive is reached only when the state really changes.
void Show(GameObject* panel, bool visible) {
  if (panel && panel->activeSelf() != visible) panel->SetActive(visible);
}

void SetCoin(Engine& engine, int32_t value) {
  if (PrivateData* data = PrivateData::Instance(engine)) data->SetCoin(value);
}

}  // namespace

// Also called again by Begin after a failed check, so it must stay repeatable. auth and
// DBreference are filled in the same callback, which is why the routines test auth alone before
// they use the database.
void AuthManager::OnCreate() {
  GameServices& services = engine().Get<GameServices>();
  if (!services.auth || !services.database) {
    dependencyStatus = DependencyStatus::Unreachable;
    // No server for this run (--offline, or headless without --server): nothing failed.
    Log::Debug("No server for this run: the start-up check is skipped");
    return;
  }
  // Set before the callback is attached, so that a callback that runs at once still leaves it
  // false.
  checking_ = true;
  Task<DependencyStatus> check = services.auth->CheckDependencies();
  Ref<AuthManager> self(this);
  check.OnComplete([self](const Task<DependencyStatus>& t) {
    // The component can be gone when the check completes, for instance after a scene reload; the
    // Ref tells, where a raw this would dangle.
    if (!self) return;
    AuthManager& me = *self;
    me.checking_ = false;
    me.dependencyStatus = t.IsCompletedSuccessfully() ? t.Result() : DependencyStatus::Failed;
    if (me.dependencyStatus != DependencyStatus::Available) {
      Log::Error(std::string("Could not resolve all dependencies: ") + ToString(me.dependencyStatus));
      return;
    }
    Log::Debug("Setting up Auth");
    GameServices& s = me.engine().Get<GameServices>();
    me.auth = s.auth;
    me.DBreference = s.database->RootReference();
  });
}

void AuthManager::OnStart() { StartRoutine(UpdateCrotoin()); }

Routine AuthManager::UpdateCrotoin() { co_await Run(WaitForServices()); }

Routine AuthManager::WaitForServices() {
  while (!auth) co_await NextFrame();
  // With a kept sign-in no form is needed: the balance is loaded under the busy state and the menu
  // opens from LoadCoinData.
  if (auth->CurrentUser()) {
    StartRoutine(LoadCoinData());
    Waitng = true;
    StartRoutine(Timer());
  } else if (!formStep_) {
    // A form step started while the check ran keeps its busy state.
    Waitng = false;
  }
}

void AuthManager::OnUpdate() {
  // While offline this returns before the restart test, so the reload waits for the first frame
  // that has a network again. That frame clears NeedRestart before asking for the scene, so the
  // reload is requested once for each outage.
  if (!engine().platform().InternetReachable()) {
    Show(NoNetwork, true);
    Show(Loading, false);
    NeedRestart = true;
    return;
  }
  if (NeedRestart) {
    NeedRestart = false;
    engine().LoadScene(engine().activeScene().index);
    return;
  }
  Show(Loading, Waitng);
}

// A press that follows a failed check only shows the message and restarts the check. A second
// press while that check runs passes this gate, because checking_ is true, and its routine then
// waits for the result.
bool AuthManager::Begin(Text* warning) {
  if (Waitng) return false;
  if (!auth && !checking_) {
    // The start-up check failed: say so and check again. A check still running is
    // waited for by the step itself.
    if (warning) warning->text = kNoServer;
    OnCreate();
    return false;
  }
  StartRoutine(Timer());
  Waitng = true;
  formStep_ = true;
  return true;
}

void AuthManager::LoginButton() {
  if (!Begin(warningLoginText)) return;
  // Login takes its strings by value: the routine lives on over many frames, while TextOf only
  // refers to the field's current text.
  StartRoutine(Login(TextOf(emailLoginField), TextOf(passwordLoginField)));
}

void AuthManager::RegisterButton() {
  if (!Begin(warningRegisterText)) return;
  StartRoutine(Register(TextOf(emailRegisterField), TextOf(passwordRegisterField), TextOf(usernameRegisterField),
                        TextOf(RegisterPhone)));
}

void AuthManager::ForgetButton() {
  if (!Begin(warningLoginText)) return;
  StartRoutine(Forget(TextOf(emailLoginField)));
}

void AuthManager::DownloadUpdate() {
  if (update) update->DownloadUpdate();
}

// The common end of a form step that does not lead to another scene. Zeroing TarGetTime makes a
// running Timer leave its loop at its next wake-up, and clearing formStep_ and Waitng lets the
// buttons work again.
void AuthManager::EndBusy(Text* warning, const std::string& message) {
  formStep_ = false;
  TarGetTime = 0;
  Waitng = false;
  Show(Loading, false);  // at once, so the form is usable in the frame the message shows
  if (warning) warning->text = message;
}

void AuthManager::StoreIdentity(const std::string& playerId, const UploadProfile& profile) {
  SaveStore& save = engine().Get<SaveStore>();
  save.SetString(save_keys::kPlayerId, playerId);
  // Text that does not parse as coins leaves the local balance untouched, while the other values
  // are still stored.
  if (auto coin = ParseCoinText(profile.CoinData)) SetCoin(engine(), *coin);
  save.SetString(save_keys::kGmail, profile.Gmail);
  save.SetString(save_keys::kPlayerName, profile.Name);
  save.SetString(save_keys::kPhoneNumber, profile.PhoneNumber);
}

// Checks the input, signs in and hands over to DownloadProfile. The busy state stays on across
// that handover; it ends there through EndBusy or with the change of scene.
Routine AuthManager::Login(std::string email, std::string password) {
  while (!auth && checking_) co_await NextFrame();
  if (!auth) {
    EndBusy(warningLoginText, kNoServer);
    co_return;
  }
  if (email.empty() || password.empty()) {
    EndBusy(warningLoginText, "Missing Username or password");
    co_return;
  }
  if (TextOf(passwordLoginVerifyField) != TextOf(passwordLoginField)) {
    EndBusy(warningLoginText, "Password Does Not Match!");
    co_return;
  }
  Task<UserInfo> signIn = auth->SignInWithEmail(email, password);
  co_await Done(signIn);
  // A failed task is ruled out before Result() is read, an order that the other service calls here
  // keep too.
  if (signIn.IsFaulted()) {
    Log::Warning("Failed to register task with " + signIn.error().message);
    Log::Debug("Error code: " + std::to_string(signIn.error().code));
    EndBusy(warningLoginText, AuthFailureMessage(AuthForm::Login, signIn.error().code));
    co_return;
  }
  User = signIn.Result();
  Log::Info("Signed in");
  StartRoutine(DownloadProfile(User->userId));
}

// Runs after Login has set User, which the branch for a missing record dereferences. Whether the
// record is read or newly made, DownloadedProfile holds it before the identity is stored.
Routine AuthManager::DownloadProfile(std::string PlayerID) {
  Task<DataSnapshot> read = DBreference.Child(wire::players::kUsers).Child(PlayerID).GetValue();
  co_await Done(read);
  if (read.IsFaulted()) {
    Log::Warning("Reading the player's record failed: " + read.error().message);
    EndBusy(warningLoginText, read.error().message);
    co_return;
  }
  if (!read.Result().Exists()) {
    // An account whose registration was cut before its record was written: the record
    // is made now, with the sign-up coins (the server allows exactly that write once).
    Log::Info("The account has no player record yet: creating it");
    UploadProfile created = FirstRecord(*User);
    Task<Unit> write = DBreference.Child(wire::players::kUsers).Child(PlayerID).SetRawJsonValue(created.ToJson());
    co_await Done(write);
    if (write.IsFaulted()) {
      Log::Warning("Creating the player's record failed: " + write.error().message);
      EndBusy(warningLoginText, write.error().message);
      co_return;
    }
    // The record just written is used as it is, without a second read.
    DownloadedProfile = created;
  } else {
    auto profile = UploadProfile::FromJson(read.Result().GetRawJsonValue());
    if (!profile) {
      Log::Warning("The player's record is not in the expected form");
      EndBusy(warningLoginText, "Player data could not be read");
      co_return;
    }
    DownloadedProfile = *profile;
  }
  // Has to come before the scene change: the main menu reads the player id from the save store as
  // it starts.
  StoreIdentity(PlayerID, DownloadedProfile);
  engine().LoadScene(kMainMenu);
}

// The name falls back to the part of the email before '@': "abc@x" gives "abc". Without an '@',
// find returns npos and substr keeps the whole text. The coins are text, as ParseCoinText expects.
UploadProfile AuthManager::FirstRecord(const UserInfo& user) {
  std::string name = user.displayName;
  if (name.empty()) name = user.email.substr(0, user.email.find('@'));
  return UploadProfile{name, user.email, user.phoneNumber, "50"};
}

Routine AuthManager::Register(std::string email, std::string password, std::string username, std::string PhoneNumber) {
  while (!auth && checking_) co_await NextFrame();
  if (!auth) {
    EndBusy(warningRegisterText, kNoServer);
    co_return;
  }
  if (username.empty() || TextOf(RegisterPhone).empty()) {
    EndBusy(warningRegisterText, "Missing Username");
    co_return;
  }
  if (TextOf(passwordRegisterField) != TextOf(passwordRegisterVerifyField)) {
    EndBusy(warningRegisterText, "Password Does Not Match!");
    co_return;
  }
  Task<UserInfo> create = auth->CreateUserWithEmail(email, password);
  co_await Done(create);
  if (create.IsFaulted()) {
    Log::Warning("Failed to register task with " + create.error().message);
    EndBusy(warningRegisterText, AuthFailureMessage(AuthForm::Register, create.error().code));
    co_return;
  }
  // From here the account exists, even if a later step fails. When naming it or writing its record
  // fails, the next sign-in finds no record and DownloadProfile creates one.
  User = create.Result();
  Task<Unit> name = auth->SetDisplayName(username);
  co_await Done(name);
  if (name.IsFaulted()) {
    Log::Warning("Failed to register task with " + name.error().message);
    EndBusy(warningRegisterText, "Username Set Failed!");
    co_return;
  }
  // Kept as a member because Uploadprofile receives only the JSON and the id, yet stores the
  // identity from this object. The two must describe the same profile.
  uploadProfile = UploadProfile{username, email, PhoneNumber, "50"};
  StartRoutine(Uploadprofile(uploadProfile.ToJson(), User->userId));
}

Routine AuthManager::Uploadprofile(std::string data, std::string PlayerID) {
  Log::Debug("Writing the player's record");
  Task<Unit> write = DBreference.Child(wire::players::kUsers).Child(PlayerID).SetRawJsonValue(data);
  co_await Done(write);
  if (write.IsFaulted()) {
    EndBusy(warningRegisterText, write.error().message);
    co_return;
  }
  // Stored before the event is raised, so its listeners can already read the identity. Waitng is
  // not cleared on this path.
  StoreIdentity(PlayerID, uploadProfile);
  GotPlayerData.Raise();
}

Routine AuthManager::Forget(std::string email) {
  while (!auth && checking_) co_await NextFrame();
  if (!auth) {
    EndBusy(warningLoginText, kNoServer);
    co_return;
  }
  if (email.empty()) {
    EndBusy(warningLoginText, "Enter Your Email to send code.");
    co_return;
  }
  if (TextOf(passwordLoginVerifyField) != TextOf(passwordLoginField)) {
    EndBusy(warningLoginText, "Password Does Not Match!");
    co_return;
  }
  Task<Unit> mail = auth->SendPasswordResetEmail(email);
  co_await Done(mail);
  // Starts as the success text and is replaced on failure, so both outcomes leave through the one
  // EndBusy below.
  std::string message = "A password restart link have been sent to your email";
  if (mail.IsFaulted()) {
    Log::Warning("Failed to register task with " + mail.error().message);
    Log::Debug("Error code: " + std::to_string(mail.error().code));
    message = AuthFailureMessage(AuthForm::Forget, mail.error().code);
  }
  EndBusy(warningLoginText, message);
}

// Loads the balance of a kept sign-in. coin stays empty on each failing path, so the single test
// near the end decides between the menu and the LoadFailed panel.
Routine AuthManager::LoadCoinData() {
  Show(LoadFailed, false);
  std::optional<UserInfo> user = auth->CurrentUser();
  std::string id = user ? user->userId : std::string();
  Task<DataSnapshot> read = DBreference.Child(wire::players::kUsers).Child(id).Child(wire::players::kCoinData).GetValue();
  co_await Done(read);
  std::optional<int32_t> coin;
  bool absent = false;
  if (read.IsFaulted()) {
    Log::Warning("Reading the balance failed: " + read.error().message);
  } else if (!(coin = ParseCoinValue(read.Result().Value()))) {
    // Separates a missing value from an unreadable one. Only a missing one can lead to a new
    // record, so a balance that exists but does not parse is never overwritten with the sign-up
    // coins.
    absent = !read.Result().Exists();
    if (!absent) Log::Warning("The player's balance is not readable");
  }
  if (absent && user) {
    // No balance: when there is no record at all, the kept sign-in is that of a
    // registration cut before its record was written, and the record is made now.
    Task<DataSnapshot> record = DBreference.Child(wire::players::kUsers).Child(id).GetValue();
    co_await Done(record);
    // Both conditions count: a failed read proves nothing about the record, and a record that
    // exists without a balance must not be replaced.
    if (!record.IsFaulted() && !record.Result().Exists()) {
      Log::Info("The account has no player record yet: creating it");
      UploadProfile created = FirstRecord(*user);
      Task<Unit> write = DBreference.Child(wire::players::kUsers).Child(id).SetRawJsonValue(created.ToJson());
      co_await Done(write);
      if (write.IsFaulted()) {
        Log::Warning("Creating the player's record failed: " + write.error().message);
      } else {
        StoreIdentity(id, created);
        coin = ParseCoinText(created.CoinData);
      }
    } else {
      Log::Warning(record.IsFaulted() ? "Reading the player's record failed: " + record.error().message
                                      : std::string("The player's record holds no balance"));
    }
  }
  if (!coin) {
    // The busy panel stays, with a way out: retry or sign out.
    Show(LoadFailed, true);
    // Waitng is left true on purpose of the panel: OnUpdate keeps Loading, which contains it,
    // visible and the form buttons stay ignored.
    co_return;
  }
  SetCoin(engine(), *coin);
  engine().LoadScene(kMainMenu);
}

// Does nothing without a signed-in user, since LoadCoinData builds its path from that user's id.
// It starts no new countdown.
void AuthManager::RetryLoad() {
  if (!auth || !auth->CurrentUser()) return;
  Waitng = true;
  StartRoutine(LoadCoinData());
}

void AuthManager::LoadSignOut() {
  Show(LoadFailed, false);
  SignOutPlayer(engine());
  TarGetTime = 0;
  Waitng = false;
}

Routine AuthManager::Timer() {
  // Tests for more than zero because EndBusy can zero the value during the wait: 7 becomes 0, the
  // wake-up makes it -1, and the loop still ends. Running out cancels no step; if Waitng is still
  // true, OnUpdate shows Loading again.
  while (TarGetTime > 0) {
    if (LoadingTime) LoadingTime->text = std::to_string(TarGetTime);
    Log::Debug(std::to_string(TarGetTime));
    co_await Seconds(1);
    --TarGetTime;
  }
  Show(Loading, false);
}

}  // namespace khela
