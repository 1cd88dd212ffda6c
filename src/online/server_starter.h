#pragma once
// ServerStarter: brings the board match online. Joins a random room of the board lobby
// for this stake and room size, or waits in one the server opens; a waiting window
// stays up until the room holds "MaxPlayer" players, then the room is closed to
// newcomers and the join sound plays once.
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class AudioClip;
class GameObject;
class RoomClient;
class Text;

class ServerStarter : public Component {
 public:
  std::shared_ptr<const AudioClip> PlayerJoinSFX;
  GameObject* WatingWindow = nullptr;
  Text* WatingText = nullptr;
  bool SoundPlayer = false;
  // The live ServerStarter of `engine`, or null.
  static ServerStarter* playerInstance(Engine& engine);

  void Distion();
  void Battle();
  void DisConnectFromServer();


 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  RoomClient* rooms() const;
  int maxPlayer() const;
  int connected_ = 0, randomFailed_ = 0, createFailed_ = 0, joined_ = 0, list_ = 0;
  bool listening_ = false;
  bool duplicate_ = false;
};

}  // namespace khela
