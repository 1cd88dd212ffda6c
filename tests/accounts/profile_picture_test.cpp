/*
 * Checks the profile picture from the bottom up: preview sizing, the square and circular cut, the
 * folder listing, then the upload component on a device until the picture is in the local save and
 * the server's file store. The two tests that upload sign in by phone first, because the stored
 * path begins with the account's id. They register a small scene 0 that builds the component and
 * an empty scene 1, and take the arrival at scene 1 as the sign that the step is done. Each result
 * is then read back from the save or the store, not from the component.
 */
#include "accounts/profile_picture.h"

#include <filesystem>
#include <fstream>

#include "accounts/upload_profile_pic.h"
#include "../platform/media/jpeg_fixture.h"
#include "accounts_fixture.h"
#include "platform/media/png.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "server/files/file_store.h"

namespace khela {
namespace {

// The longer side becomes 400 and the other keeps the proportion: 300 x 600 is scaled by 400/600
// to 200 x 400. Small crops are enlarged as well, so 1 x 4 becomes 100 x 400.
TEST(ProfilePicture, PreviewFitsTheCropIntoA400Box) {
  struct Case { int w, h; float pw, ph; };
  for (Case c : {Case{300, 600, 200, 400}, Case{600, 300, 400, 200}, Case{500, 500, 400, 400}, Case{1, 4, 100, 400}}) {
    Vec2 size = CropPreviewSize(c.w, c.h);
    EXPECT_FLOAT_EQ(size.x, c.pw) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(size.y, c.ph) << c.w << "x" << c.h;
  }
  // The text gives the crop's own pixels, not the size of the preview.
  EXPECT_EQ(CropSizeText(300, 600), "Image size: 300, 600");
}

TEST(ProfilePicture, SquareCropWithCircularMask) {
  Image source(6, 4);
  // Red carries the column and green the row, so a pixel of the cut tells which source pixel it
  // came from. The largest values, 5 * 40 = 200 and 3 * 60 = 180, still fit in a byte.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) source.SetPixel(x, y, Color::RGB8(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 200));
  // The side is the shorter dimension, 4, and the spare width of 6 - 4 = 2 is split evenly, which
  // puts x at 1.
  CropRect square = AutoSquare(6, 4);
  EXPECT_EQ(square.x, 1);
  EXPECT_EQ(square.y, 0);
  EXPECT_EQ(square.size, 4);
  Image cut = CropCircle(source, square);
  ASSERT_EQ(cut.width(), 4);
  ASSERT_EQ(cut.height(), 4);
  // The circle has radius 2 around the middle of the 4 x 4 cut. The centre of a corner pixel is
  // 1.5 away on both axes, about 2.12 in all, so the four corners are transparent.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 3}, std::pair{3, 3}})
    EXPECT_EQ(cut.GetPixel(x, y).a, 0) << x << "," << y;  // outside the circle
  // The square starts at column 1 and row 0, so cut pixel (1, 1) is source pixel (2, 1). Inside
  // the circle the colours must come through unchanged.
  EXPECT_EQ(cut.GetPixel(1, 1), source.GetPixel(2, 1));
  EXPECT_EQ(cut.GetPixel(2, 3), source.GetPixel(3, 3));
  // For a tall picture the spare height is split instead: (9 - 3) / 2 = 3.
  EXPECT_EQ(AutoSquare(3, 9).y, 3);
}

TEST(ProfilePicture, PickerOffersImagesOnlyAndTheFirstPickIsUsed) {
  TempDir dir;
  // The files hold no image data, so the name alone decides the listing. The last extension
  // counts, whatever its case: B.JPG is in and f.png.lnk is out.
  for (const char* name : {"a.png", "B.JPG", "c.exe", "d.txt", "e.zip", "f.png.lnk", "g.tmp"})
    std::ofstream(dir.path() / name) << "x";
  std::filesystem::create_directory(dir.path() / "sub");
  PickerListing listing = ListPickerFolder(dir.path().string());
  // Names sort by character code, so the capital B comes before the small a.
  EXPECT_EQ(listing.files, (std::vector<std::string>{"B.JPG", "a.png"}));
  // Folders come in a list of their own, without the ".." row that the picker shows.
  EXPECT_EQ(listing.folders, std::vector<std::string>{"sub"});
  EXPECT_EQ(FirstPicked({"x.png", "y.png"}), "x.png");
  EXPECT_EQ(FirstPicked({}), "");
  // The path depends on the machine that runs the test, so it is only required to be an existing
  // folder.
  EXPECT_FALSE(UsersQuickLink().empty());
  EXPECT_TRUE(std::filesystem::is_directory(UsersQuickLink()));
}

class PictureStepTest : public AccountsTest {};

TEST_F(PictureStepTest, PickedPictureIsCroppedPreviewedKeptAndUploadedUnderThePhoneNumber) {
  Device d(server, DeviceDir("a"));
  // A phone player: the account id is the number as typed.
  Task<std::string> code = d.connection->SendPhoneCode("+880 1711 222333");
  // The request has to finish before its result and the text message are read, since the sign-in
  // needs both.
  ASSERT_TRUE(d.Await(code));
  ASSERT_TRUE(d.Await(d.connection->SignInWithPhoneCode(code.Result(), LatestSmsCode())));

  TempDir pictures;
  // One colour throughout makes the centre pixel of the kept picture predictable wherever the
  // square lies.
  Image tall(30, 60, Color::RGB8(200, 40, 40));
  std::vector<uint8_t> png = EncodePng(tall);
  for (const char* name : {"first.png", "second.png"})
    std::ofstream(pictures.path() / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   static_cast<std::streamsize>(png.size()));

  // The scene's builder fills this in, so it is null until LoadSceneNow has run. The builder holds
  // it by reference, so the variable must outlive each load of the scene.
  UploadProfilePic* step = nullptr;
  d.engine->RegisterScene(0, "SignIn", [&](Engine& e) {
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    step = &e.CreateObject("UploadProfilePic").AddComponent<UploadProfilePic>();
    step->croppedImageHolder = &e.CreateObject("croppedImageHolder", canvas).AddComponent<RawImage>();
    step->croppedImageSize = &AddLabel(e, canvas, "croppedImageSize");
    step->PickerMessage = &AddLabel(e, canvas, "PickerMessage");
    // The rows are bare objects without buttons, because the test calls PickEntry itself.
    for (int i = 0; i < UploadProfilePic::kPickerRows; ++i)
      step->PickerEntries.push_back(&e.CreateObject("PickerEntry" + std::to_string(i), canvas));
  });
  d.engine->RegisterScene(1, "MainMenu", [](Engine&) {});
  d.engine->LoadSceneNow(0);
  d.Frames(1);
  step->OpenFolder(pictures.path().string());
  // Rows: "..", first.png, second.png. Pick second then first: the first picked wins.
  step->PickEntry(2);
  step->PickEntry(1);
  // A second pick adds to the selection and does not replace the first.
  ASSERT_EQ(step->selected().size(), 2u);
  step->LoadPicked();
  // The 30 x 60 picture is cut to its short side, 30 x 30, and that square fills the whole 400 x
  // 400 preview.
  EXPECT_EQ(step->croppedImageSize->text, "Image size: 30, 30");
  Vec2 shown = RectTransform::Of(step->croppedImageHolder->gameObject()).sizeDelta;
  EXPECT_FLOAT_EQ(shown.x, 400);
  EXPECT_FLOAT_EQ(shown.y, 400);
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  Result<Image> local = d.save().LoadImage("Resources/ProfilePic.png");
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(local->width(), 30);
  // PNG is lossless, so the centre can be compared exactly, while the corner lies outside the
  // circle.
  EXPECT_EQ(local->GetPixel(15, 15), Color::RGB8(200, 40, 40));
  EXPECT_EQ(local->GetPixel(0, 0).a, 0);
  // The plus sign and the space of the typed number are part of the stored path.
  EXPECT_TRUE(server.core().files().Url("+880 1711 222333/ProfilePic.png").has_value());
}

TEST_F(PictureStepTest, JpegPictureIsReadAndKeptAndUploadedAsPng) {
  Device d(server, DeviceDir("a"));
  const std::string id = "01711999000";
  Task<std::string> code = d.connection->SendPhoneCode(id);
  ASSERT_TRUE(d.Await(code));
  ASSERT_TRUE(d.Await(d.connection->SignInWithPhoneCode(code.Result(), LatestSmsCode())));
  TempDir pictures;
  // 40 x 20, red on the left half at the top: the square crop is the middle 20 x 20.
  std::vector<uint8_t> jpeg = test_fixtures::EncodeQuadrants(40, 20);
  std::ofstream(pictures.path() / "photo.jpeg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  UploadProfilePic* step = nullptr;
  d.engine->RegisterScene(0, "SignIn", [&](Engine& e) {
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // This scene leaves croppedImageHolder and PickerEntries unset, so the step has to work
    // without a preview or rows.
    step = &e.CreateObject("UploadProfilePic").AddComponent<UploadProfilePic>();
    step->croppedImageSize = &AddLabel(e, canvas, "croppedImageSize");
    step->PickerMessage = &AddLabel(e, canvas, "PickerMessage");
  });
  d.engine->RegisterScene(1, "MainMenu", [](Engine&) {});
  d.engine->LoadSceneNow(0);
  d.Frames(1);
  // Hands over the path directly, without opening a folder or picking an entry.
  step->UsePicture((pictures.path() / "photo.jpeg").string());
  EXPECT_EQ(step->croppedImageSize->text, "Image size: 20, 20");
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  Result<Image> local = d.save().LoadImage("Resources/ProfilePic.png");
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(local->width(), 20);
  // The square starts at source column (40 - 20) / 2 = 10, so columns 5 and 14 of the cut are
  // source columns 15 and 24, on either side of the middle at 20. JPEG is lossy, hence limits on
  // the channels and not exact colours.
  Color topLeft = local->GetPixel(5, 8), topRight = local->GetPixel(14, 8);
  EXPECT_GT(topLeft.r, 0.7f);
  EXPECT_LT(topLeft.g, 0.2f);
  EXPECT_GT(topRight.g, 0.6f);
  EXPECT_LT(topRight.r, 0.2f);
  auto url = server.core().files().Url(id + "/ProfilePic.png");
  ASSERT_TRUE(url.has_value());
  // Skips the six characters of "token=" and takes the rest of the address, which works as long as
  // the token is its last part.
  std::string token = url->substr(url->find("token=") + 6);
  std::optional<StoredFile> stored = server.core().files().Fetch(id + "/ProfilePic.png", token);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->content_type, "image/png");
  // These are the first four bytes of the PNG signature, so the JPEG was encoded anew and not just
  // renamed. The escape ends before the P, which is no hex digit.
  EXPECT_EQ(stored->bytes.substr(0, 4), "\x89PNG");
}

TEST_F(PictureStepTest, UnreadablePictureSaysSoAndUploadsNothing) {
  Device d(server, DeviceDir("a"));
  TempDir pictures;
  // The extension is one the picker accepts, so the failure has to come from reading the contents.
  std::ofstream(pictures.path() / "photo.jpg") << "not a picture we can read";
  UploadProfilePic& step = d.engine->CreateObject("UploadProfilePic").AddComponent<UploadProfilePic>();
  GameObject& canvas = d.engine->CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  step.PickerMessage = &AddLabel(*d.engine, canvas, "PickerMessage");
  step.UsePicture((pictures.path() / "photo.jpg").string());
  // Lets a few frames pass, so that a save started by a later frame would show up in the check
  // below.
  d.Frames(3);
  EXPECT_NE(step.PickerMessage->text.find("could not be read"), std::string::npos);
  EXPECT_FALSE(d.save().FileExists("Resources/ProfilePic.png"));
}

}  // namespace
}  // namespace khela
