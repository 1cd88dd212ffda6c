#pragma once
// The in-app picture picker's panel ("PickerPanel"), shared by the picture step after
// registration and the main menu. It puts an UploadProfilePic on `host`.
namespace khela {

class Engine;
class GameObject;
class UploadProfilePic;

UploadProfilePic& BuildPicturePicker(Engine& engine, GameObject& host, GameObject& parent);

}  // namespace khela
