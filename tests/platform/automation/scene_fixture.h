#pragma once
// A small sign-in screen to drive: two fields, a button that answers after half a
// second of app time, a status label, a remember-me toggle and a panel that Escape hides.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/automation/driver.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace khela::test {

// Checks the form when the button is clicked; on the right password greets the player
// and half a second later loads scene 1.
class LoginForm : public Component {
 public:
  InputField* email = nullptr;
  InputField* password = nullptr;
  Text* status = nullptr;
  GameObject* panel = nullptr;
  int clicks = 0;

  void Login() {
    ++clicks;
    status->text = "Checking";
    std::string e = email->text(), p = password->text();
    Invoke(0.5, [this, e, p] {
      if (p == "secret") {
        status->text = "Welcome " + e;
        Invoke(0.5, [this] { engine().LoadScene(1); });
      } else {
        status->text = "Wrong Password";
      }
    });
  }

 protected:
  void OnUpdate() override {
    if (engine().input().KeyPressed(Key::Escape)) panel->SetActive(false);
  }
};

class DriverScene : public ::testing::Test {
 public:
  DriverScene() : driver(engine) {
    engine.RegisterScene(0, "Login", [this](Engine&) { Build(); });
    engine.RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuRoot"); });
    engine.LoadSceneNow(0);
  }

  template <typename W>
  W& Add(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size) {
    GameObject& o = engine.CreateObject(name, parent);
    RectTransform::Of(o).Place({0, 0}, centre, size);
    return o.AddComponent<W>();
  }

  void Build() {
    GameObject& root = engine.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    GameObject& panel = engine.CreateObject("Panel", root);
    RectTransform::Of(panel).Stretch();
    form = &panel.AddComponent<LoginForm>();
    form->panel = &panel;
    form->email = &Add<InputField>("emailLoginField", panel, {540, 1200}, {800, 120});
    form->email->contentType = ContentType::EmailAddress;
    form->password = &Add<InputField>("passwordLoginField", panel, {540, 1000}, {800, 120});
    form->password->contentType = ContentType::Password;
    form->status = &Add<Text>("Status", panel, {540, 600}, {800, 100});
    login = &Add<Button>("LoginButton", panel, {540, 800}, {400, 120});
    login->onClick.Add([this] { form->Login(); });
    Add<Text>("Caption", login->gameObject(), {200, 60}, {300, 100}).text = "Login";
    remember = &Add<Toggle>("Remember", panel, {200, 400}, {80, 80});
  }

  Engine engine;
  Driver driver;
  LoginForm* form = nullptr;
  Button* login = nullptr;
  Toggle* remember = nullptr;
};

}  // namespace khela::test
