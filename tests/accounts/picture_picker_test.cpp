// The picture picker and its crop dialog as the scenes build them, worked by keys, the
// wheel, drags and buttons: a whole folder reached by scrolling, the start folder, and
// a square moved, zoomed, cancelled and confirmed.
#include <filesystem>
#include <fstream>
#include <map>

#include "accounts/crop_selection.h"
#include "accounts/upload_profile_pic.h"
#include "accounts_fixture.h"
#include "platform/media/png.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "scenes/picture_picker_ui.h"

namespace khela {
namespace {

namespace fs = std::filesystem;

TEST(CropSelectionTest, StartsCentredMovesAndZoomsInsideThePicture) {
  struct Case {
    const char* what;
    int w, h;
    std::function<void(CropSelection&)> act;
    CropRect want;
  } cases[] = {
      {"wide start", 200, 100, [](CropSelection&) {}, {50, 0, 100}},
      {"tall start", 100, 300, [](CropSelection&) {}, {0, 100, 100}},
      {"move within", 200, 100, [](CropSelection& c) { c.Move(-30, 0); }, {20, 0, 100}},
      {"move stops at the left edge", 200, 100, [](CropSelection& c) { c.Move(-500, 0); }, {0, 0, 100}},
      {"move stops at the right and bottom", 200, 100, [](CropSelection& c) { c.Move(500, 500); }, {100, 0, 100}},
      {"zoom in about the centre", 200, 100, [](CropSelection& c) { c.Zoom(1); }, {60, 10, 80}},
      {"zoom in then move down", 200, 100, [](CropSelection& c) { c.Zoom(1); c.Move(0, 50); }, {60, 20, 80}},
      {"zoom out is capped by the short side", 200, 100, [](CropSelection& c) { c.Zoom(-3); }, {50, 0, 100}},
      {"zoom in is capped at the smallest square", 200, 100, [](CropSelection& c) { c.Zoom(20); }, {84, 34, 32}},
      {"zoom out near an edge stays inside", 200, 100,
       [](CropSelection& c) { c.Zoom(2); c.Move(500, 0); c.Zoom(-2); }, {100, 0, 100}},
      {"a picture smaller than the smallest square", 20, 10, [](CropSelection& c) { c.Zoom(3); }, {5, 0, 10}},
  };
  for (const Case& c : cases) {
    CropSelection s(c.w, c.h);
    c.act(s);
    CropRect r = s.rect();
    EXPECT_EQ(r.x, c.want.x) << c.what;
    EXPECT_EQ(r.y, c.want.y) << c.what;
    EXPECT_EQ(r.size, c.want.size) << c.what;
    EXPECT_GE(r.x, 0) << c.what;
    EXPECT_LE(r.x + r.size, c.w) << c.what;
    EXPECT_LE(r.y + r.size, c.h) << c.what;
  }
}

void WritePng(const fs::path& path, const Image& image) {
  std::vector<uint8_t> png = EncodePng(image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
}

// A device whose scene 0 holds the picker on a canvas.
struct PickerDevice : Device {
  PickerDevice(TestServer& server, const std::string& dir) : Device(server, dir) {
    engine->RegisterScene(0, "Picture", [this](Engine& e) {
      GameObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& host = e.CreateObject("Host");
      step = &BuildPicturePicker(e, host, canvas);
      step->openMenuWhenDone = false;
    });
    engine->LoadSceneNow(0);
    Frames(1);
  }
  void Press(khela::Key k) {
    engine->input().FeedKeyDown(k);
    Frames(1);
    engine->input().FeedKeyUp(k);
    Frames(1);
  }
  // The text on an entry button.
  std::string Shown(const char* entry) { return Find(entry)->GetComponentInChildren<Text>()->text; }
  Vec2 Centre(const char* name) { return RectTransform::Of(*Find(name)).ScreenCenter(); }
  void Wheel(float notches, Vec2 at) {
    engine->input().FeedPointerMove(at);
    engine->input().FeedWheel(notches);
    Frames(1);
  }
  // A press at `from`, moves in `steps` to `to`, a release there.
  void Drag(Vec2 from, Vec2 to, int steps = 6) {
    engine->input().FeedPointerPress(from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      engine->input().FeedPointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      Frames(1);
    }
    engine->input().FeedPointerRelease(to);
    Frames(2);
  }
  UploadProfilePic* step = nullptr;
};

class PicturePickerTest : public AccountsTest {
 protected:
  // 25 pictures p00.png ... p24.png and a folder "sub".
  TempDir pictures;
  void Fill() {
    for (int i = 0; i < 25; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d.png", i);
      WritePng(pictures.path() / name, Image(8, 8, Color::RGB8(10, 20, 30)));
    }
    fs::create_directories(pictures.path() / "sub");
  }
};

TEST_F(PicturePickerTest, TheWholeFolderIsReachedByKeysWheelAndDrag) {
  Fill();
  PickerDevice d(server, DeviceDir("a"));
  d.step->PickProfilePic();
  d.step->OpenFolder(pictures.path().string());
  d.Frames(1);
  // Rows: "..", "[sub]", then the 25 pictures: 27 in all, 10 shown.
  ASSERT_EQ(d.step->entries(), 27);
  struct Step {
    const char* what;
    std::function<void()> act;
    int top;
    const char* firstShown;
  };
  Vec2 list = d.Centre("PickerEntry4");
  const Step steps[] = {
      {"Up at the start stays", [&] { d.Press(Key::Up); }, 0, "[..]"},
      {"Down", [&] { d.Press(Key::Down); }, 1, "[sub]"},
      {"PageDown", [&] { d.Press(Key::PageDown); }, 11, "p09.png"},
      {"End shows the last page", [&] { d.Press(Key::End); }, 17, "p15.png"},
      {"PageDown at the end stays", [&] { d.Press(Key::PageDown); }, 17, "p15.png"},
      {"Home", [&] { d.Press(Key::Home); }, 0, "[..]"},
      {"wheel towards the player", [&] { d.Wheel(-1, list); }, 3, "p01.png"},
      {"wheel away", [&] { d.Wheel(1, list); }, 0, "[..]"},
      {"wheel outside the list does nothing", [&] { d.Wheel(-1, {1, 1}); }, 0, "[..]"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(d.step->top(), s.top) << s.what;
    EXPECT_EQ(d.Shown("PickerEntry0"), s.firstShown) << s.what;
  }
  // A drag up by four rows scrolls four rows, and its release picks nothing.
  Vec2 row0 = d.Centre("PickerEntry0"), row4 = d.Centre("PickerEntry4");
  d.Drag(row4, {row4.x, row4.y - (row4.y - row0.y)});
  EXPECT_EQ(d.step->top(), 4);
  EXPECT_TRUE(d.step->selected().empty());
  EXPECT_NE(d.Label("PickerMessage").find("Entries 5 to 14 of 27"), std::string::npos) << d.Label("PickerMessage");
  // A plain tap after the drag picks the picture it shows.
  Vec2 tap = d.Centre("PickerEntry9");
  d.engine->input().FeedPointerPress(tap);
  d.Frames(1);
  d.engine->input().FeedPointerRelease(tap);
  d.Frames(2);
  ASSERT_EQ(d.step->selected().size(), 1u);
  EXPECT_EQ(fs::path(d.step->selected()[0]).filename(), "p11.png");
}

TEST_F(PicturePickerTest, TheStartFolderIsChosenTypedAndKept) {
  Fill();
  PickerDevice d(server, DeviceDir("a"));
  d.step->PickProfilePic();
  EXPECT_EQ(d.step->folder(), UsersQuickLink());
  struct Case {
    std::string typed;
    std::string folder;   // where the picker is afterwards
    const char* message;  // on the picker
  } cases[] = {
      {pictures.path().string(), pictures.path().string(), ""},
      {(pictures.path() / "nowhere").string(), pictures.path().string(), "No such folder"},
      {(pictures.path() / "sub").string(), (pictures.path() / "sub").string(), ""},
      {(pictures.path() / "p00.png").string(), (pictures.path() / "sub").string(), "No such folder"},
  };
  for (const Case& c : cases) {
    d.Type("PickerFolderField", c.typed);
    d.step->GoToFolder();
    EXPECT_EQ(d.step->folder(), c.folder) << c.typed;
    EXPECT_EQ(d.Label("PickerMessage").rfind(c.message, 0), 0u) << c.typed << ": " << d.Label("PickerMessage");
  }
  // The next opening starts where the player left off; a folder gone since falls back.
  d.step->CancelPick();
  d.step->PickProfilePic();
  EXPECT_EQ(d.step->folder(), (pictures.path() / "sub").string());
  d.step->CancelPick();
  fs::remove_all(pictures.path() / "sub");
  d.step->PickProfilePic();
  EXPECT_EQ(d.step->folder(), UsersQuickLink());
}

TEST_F(PicturePickerTest, TheCropSquareMovesZoomsCancelsAndIsWhatIsKept) {
  // 120 x 60: left half red, right half blue.
  Image picture(120, 60, Color::RGB8(200, 30, 30));
  for (int y = 0; y < 60; ++y)
    for (int x = 60; x < 120; ++x) picture.SetPixel(x, y, Color::RGB8(30, 30, 200));
  WritePng(pictures.path() / "halves.png", picture);
  PickerDevice d(server, DeviceDir("a"));
  d.step->PickProfilePic();
  d.step->OpenFolder(pictures.path().string());
  d.step->PickEntry(1);  // after ".."
  d.step->LoadPicked();
  ASSERT_TRUE(d.step->crop().has_value());
  EXPECT_TRUE(d.Find("CropPanel"));
  EXPECT_FALSE(d.Find("PickerPanel"));
  EXPECT_EQ(d.step->crop()->rect().x, 30);
  // Cancel: back to the picker, nothing kept or uploaded.
  d.step->CropCancel();
  d.Frames(2);
  EXPECT_FALSE(d.Find("CropPanel"));
  EXPECT_TRUE(d.Find("PickerPanel"));
  EXPECT_FALSE(d.save().FileExists("Resources/ProfilePic.png"));

  d.step->LoadPicked();
  d.Frames(1);
  // Zoom in by the button and by the wheel over the picture, then drag the square to the
  // right edge; the frame on screen follows the square.
  d.engine->Find("ZoomIn")->GetComponent<Button>()->onClick.Raise();
  Vec2 at = d.Centre("CropPicture");
  d.Wheel(1, at);
  EXPECT_EQ(d.step->crop()->rect().size, 38);  // 60 / 1.25 / 1.25
  Rect pictureOnScreen = RectTransform::Of(*d.Find("CropPicture")).ScreenRect();
  d.Drag(at, {at.x + pictureOnScreen.size.x, at.y});
  EXPECT_EQ(d.step->crop()->rect().x, 120 - 38);
  Rect frame = RectTransform::Of(*d.Find("CropFrame")).ScreenRect();
  EXPECT_NEAR(frame.min.x + frame.size.x, pictureOnScreen.min.x + pictureOnScreen.size.x, 1.0f);
  // The Left key moves it back a tenth of its side.
  d.Press(Key::Left);
  EXPECT_EQ(d.step->crop()->rect().x, 120 - 38 - 4);
  CropRect kept = d.step->crop()->rect();
  d.step->CropConfirm();
  d.Frames(2);
  EXPECT_FALSE(d.Find("CropPanel"));
  Result<Image> local = d.save().LoadImage("Resources/ProfilePic.png");
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(local->width(), kept.size);
  EXPECT_EQ(local->GetPixel(kept.size / 2, kept.size / 2), Color::RGB8(30, 30, 200));  // all blue now
  EXPECT_EQ(local->GetPixel(0, 0).a, 0);
}

}  // namespace
}  // namespace khela

namespace khela {
namespace {

// A row for a picture file shows the picture's own centre, shrunk; folders and files
// that are not pictures show none.
TEST_F(PicturePickerTest, PictureRowsShowTheirOwnThumbnailAndOthersNone) {
  Image picture(40, 20, Color::RGB8(200, 30, 30));
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 30; ++x) picture.SetPixel(x, y, Color::RGB8(30, 30, 200));  // the centred square
  WritePng(pictures.path() / "a.png", picture);
  { std::ofstream(pictures.path() / "b.png") << "not a picture, whatever its name says"; }
  fs::create_directories(pictures.path() / "c");
  PickerDevice d(server, DeviceDir("thumbs"));
  d.step->PickProfilePic();
  d.step->OpenFolder(pictures.path().string());
  d.Frames(1);
  std::map<std::string, RawImage*> byLabel;
  for (size_t i = 0; i < d.step->PickerEntries.size(); ++i) {
    GameObject* row = d.step->PickerEntries[i];
    if (!row->activeSelf()) continue;
    byLabel[row->GetComponentInChildren<Text>()->text] = d.step->PickerThumbnails[i];
  }
  ASSERT_TRUE(byLabel.count("a.png") && byLabel.count("b.png") && byLabel.count("[c]"));
  RawImage* thumb = byLabel["a.png"];
  ASSERT_TRUE(thumb->gameObject().activeSelf());
  ASSERT_NE(thumb->texture, nullptr);
  EXPECT_EQ(thumb->texture->width(), UploadProfilePic::kThumbnailSide);
  Color left = thumb->texture->GetPixel(0, 10), right = thumb->texture->GetPixel(95, 10);
  EXPECT_LT(left.r, 0.5f) << "the thumbnail is the centred square, not the red margins";
  EXPECT_LT(right.r, 0.5f);
  EXPECT_FALSE(byLabel["b.png"]->gameObject().activeSelf());
  EXPECT_FALSE(byLabel["[c]"]->gameObject().activeSelf());
}

TEST(PickerHeadingTest, TheFolderIsNamedFromHomeOrByItsLastTwoFolders) {
  struct Case {
    const char* folder;
    const char* home;
    const char* heading;
  };
  const Case cases[] = {
      {"/tmp/tmp.Ab12/home/Pictures/Holiday", "/tmp/tmp.Ab12/home", "Home \u203a Pictures \u203a Holiday"},
      {"/tmp/tmp.Ab12/home", "/tmp/tmp.Ab12/home/", "Home"},
      {"/tmp/tmp.Ab12/other/Downloads", "/tmp/tmp.Ab12/home", "other \u203a Downloads"},
      {"/home/rahim-2/x", "/home/rahim", "rahim-2 \u203a x"},  // a neighbour of home is not under it
      {"/media", "", "media"},
      {"/", "/home/rahim", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(UploadProfilePic::FolderHeading(c.folder, c.home), c.heading) << c.folder;
}

}  // namespace
}  // namespace khela
