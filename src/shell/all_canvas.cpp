#include "shell/all_canvas.h"

#include <string>

#include "ads/banner_ad.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_slot.h"
#include "platform/engine/platform_hooks.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/text.h"

namespace khela {

namespace {
constexpr int kMainMenu = 1;
constexpr int kMatch = 2;
}  // namespace

AllCanvas* AllCanvas::Instance(Engine& engine) { return engine.Get<InstanceSlot<AllCanvas>>().instance.get(); }

void AllCanvas::OnStart() {
  Log::Debug("OnEnable called");
  sceneHandle_ = engine().sceneLoaded.Add([this](int index) { OnSceneLoaded(index); });
  SaveStore& save = engine().Get<SaveStore>();
  if (PlayerID) PlayerID->text = save.GetString("PlayerID");
  if (Name) Name->text = save.GetString("PlayerName");
  gameObject().KeepAcrossScenes();
  Ref<AllCanvas>& slot = engine().Get<InstanceSlot<AllCanvas>>().instance;
  if (slot && slot.get() != this) {
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  slot = this;
  // The scene the shell starts in gets the bar and the way back it would get on a load
  // (a run may open the match scene first); the ads wait for the next scene load.
  ShowForScene(engine().activeScene().index);
  ListenToRooms();
}

void AllCanvas::ListenToRooms() {
  if (leftRoomHandle_ || duplicate_) return;
  if (RoomClient* rooms = RoomClient::Of(engine())) leftRoomHandle_ = rooms->leftRoom.Add([this] { OnLeftRoom(); });
}

void AllCanvas::OnDestroy() {
  Log::Debug("OnDisable");
  if (sceneHandle_) engine().sceneLoaded.Remove(sceneHandle_);
  sceneHandle_ = 0;
  if (leftRoomHandle_)
    if (RoomClient* rooms = RoomClient::Of(engine())) rooms->leftRoom.Remove(leftRoomHandle_);
  leftRoomHandle_ = 0;
  Ref<AllCanvas>& slot = engine().Get<InstanceSlot<AllCanvas>>().instance;
  if (!duplicate_ && slot.get() == this) slot = nullptr;
}

void AllCanvas::OnUpdate() {
  // The room client may come into being after the shell (the first online entry).
  ListenToRooms();
  if (!engine().platform().InternetReachable() && NoNetwork) NoNetwork->SetActive(true);
}

void AllCanvas::ShowForScene(int index) {
  if (Down) Down->SetActive(index == kMainMenu);
  // The return button is the match scene's way back to the menu.
  if (Return) Return->SetActive(index == kMatch);
}

void AllCanvas::OnSceneLoaded(int index) {
  ShowForScene(index);
  if (index == kMainMenu) {
    if (RewardedAds* rewarded = RewardedAds::Instance(engine())) rewarded->LoadAd();
    if (Interstitial* interstitial = Interstitial::Instance(engine())) interstitial->ShowAd();
  }
  if (BannerAd* banner = BannerAd::Instance(engine())) {
    if (index == kMatch) banner->LoadBanner();
    else banner->HideBannerAd();
  }
}

void AllCanvas::CloseIap() {
  if (WithDraw && WithDraw->activeSelf()) {
    WithDraw->SetActive(false);
    if (Diposit) Diposit->SetActive(true);
  } else if (Diposit && Diposit->activeSelf()) {
    if (lap) lap->SetActive(false);
    CloseMiddleWindow(true);
  }
}

namespace {
// The first object tagged `tag`, hidden ones included: the centre window is usually
// hidden exactly when it is asked for.
GameObject* FindTagged(Transform& t, const std::string& tag) {
  if (t.gameObject().tag() == tag) return &t.gameObject();
  for (Transform* child : t.children())
    if (GameObject* found = FindTagged(*child, tag)) return found;
  return nullptr;
}
}  // namespace

void AllCanvas::CloseMiddleWindow(bool Active) {
  if (!Middle)
    for (GameObject* root : engine().RootObjects())
      if (GameObject* found = FindTagged(root->transform(), "ground")) {
        Middle = found;
        break;
      }
  if (Middle) Middle->SetActive(Active);
}

void AllCanvas::Back() {
  RoomClient* rooms = RoomClient::Of(engine());
  if (rooms && rooms->state() == ClientState::Joined) {
    rooms->LeaveRoom(true);  // the left-room event loads the menu
    return;
  }
  engine().LoadScene(kMainMenu);
}

void AllCanvas::RestartGame() {
  engine().LoadScene(kMainMenu);
  if (RoomClient* rooms = RoomClient::Of(engine())) rooms->LeaveRoom(true);
}

void AllCanvas::OnLeftRoom() { engine().LoadScene(kMainMenu); }

}  // namespace khela
