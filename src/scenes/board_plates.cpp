#include "scenes/board_plates.h"

#include <algorithm>
#include <cmath>

#include "board/board_turn.h"
#include "board/match_room.h"
#include "accounts/player_records.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/game_master.h"
#include "match/turn_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/media/image.h"
#include "platform/media/sprite_renderer.h"
#include "platform/storage/save_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icon.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "scenes/board_art.h"
#include "scenes/board_table.h"
#include "scenes/board_theme.h"
#include "shell/all_canvas.h"
#include "wallet/private_data.h"

namespace khela {

namespace board_plates {
namespace {
// Which side of the board a colour's yard lies on (x, y signs).
Vec2 Side(Token::TokenType colour) {
  switch (colour) {
    case Token::TokenType::Blue: return {-1, -1};
    case Token::TokenType::Red: return {-1, 1};
    case Token::TokenType::Green: return {1, 1};
    case Token::TokenType::Yellow: return {1, -1};
  }
  return {-1, -1};
}
constexpr float kBand = 9.3f;  // the upper band's middle: between the banner and the board
}  // namespace

Vec2 PlateCentre(Token::TokenType c) { return {Side(c).x * 4.08f, Side(c).y * kBand}; }
Vec2 AvatarCentre(Token::TokenType c) { return {Side(c).x * 6.78f, Side(c).y * kBand}; }
Vec2 WordsCentre(Token::TokenType c) { return {Side(c).x * 4.38f, Side(c).y * kBand}; }
Vec2 DieCentre(Token::TokenType c) { return {Side(c).x * 1.66f, Side(c).y * kBand}; }

Vec2 LowerShift(Token::TokenType c, bool turned) {
  const float onScreen = Side(c).y * (turned ? -1.0f : 1.0f);
  return onScreen < 0 ? Vec2{0, Side(c).y * kLowerBandExtra} : Vec2{0, 0};
}

}  // namespace board_plates

namespace {

using namespace board_theme;
using namespace board_plates;

// Canvas units over one world unit on a portrait screen of the reference shape (1920
// units show the camera's 29 world units): the labels' sizes.
constexpr float kUnitsPerWorld = 1920.0f / 29.0f;

Vec2 WorldToCanvas(Engine& e, const Canvas& canvas, Vec2 world) {
  Camera* cam = e.mainCamera();
  if (!cam) return {};
  return canvas.ScreenToCanvas(cam->WorldToScreen(world));
}

}  // namespace

bool PlayerPlate::Plays() const {
  if (!turns) return false;
  return std::find(turns->selectedTypes.begin(), turns->selectedTypes.end(), colour) != turns->selectedTypes.end();
}

bool PlayerPlate::Mine() const {
  if (RoomLink& link = engine().Get<RoomLink>(); link.InRoom())
    return colour == (link.LocalActorNumber() == 2 ? Token::TokenType::Green : Token::TokenType::Blue);
  if (!tokens) return false;
  // On this device alone: the one person among computers is this device's player.
  int people = 0;
  bool person = false;
  for (Token::TokenType t : turns ? turns->selectedTypes : std::vector<Token::TokenType>{}) {
    const auto& list = tokens->GetTokensOfType(t);
    const bool human = !list.empty() && list.front()->Player() == Token::TokenPlayer::Human;
    people += human;
    if (t == colour) person = human;
  }
  return person && people == 1;
}

std::string PlayerPlate::Who() const {
  const bool online = engine().Get<RoomLink>().InRoom();
  if (Mine()) {
    AllCanvas* shell = AllCanvas::Instance(engine());
    if (shell && shell->Name && !shell->Name->text.empty()) return shell->Name->text;
    return kYou;
  }
  if (online) return kOpponent;
  if (tokens) {
    const auto& list = tokens->GetTokensOfType(colour);
    if (!list.empty() && list.front()->Player() == Token::TokenPlayer::Computer) return kComputer;
  }
  return TokenTypeName(colour);
}

bool PlayerPlate::HasTurn() const {
  return turns && !turns->MatchEnded() && !turns->selectedTypes.empty() && turns->GetCurrentTokenType() == colour;
}

bool PlayerPlate::InvitesThrow() const {
  if (!HasTurn() || !dice || dice->activeDice != colour) return false;
  if (turns->GetCurrentTokenPlayer() != Token::TokenPlayer::Human) return false;
  if (engine().Get<RoomLink>().InRoom() && !Mine()) return false;
  const Dice* die = dice->GetCurrentActiveDice();
  return die && die->gameObject().activeInHierarchy() && die->enableUserInteraction && !die->rolling &&
         engine().Get<BoardTurn>().canTurn;
}

void PlayerPlate::OnLateUpdate() {
  const bool plays = Plays();
  if (art && art->activeSelf() != plays) art->SetActive(plays);
  if (words && words->activeSelf() != plays) words->SetActive(plays);
  if (!plays || !words) return;
  // The plate and its die sit lower when they show under the board (more room there),
  // whichever way the camera is turned.
  Camera* cam = engine().mainCamera();
  const float turn = cam ? std::fmod(std::fabs(cam->transform().rotation()), 360.0f) : 0;
  const Vec2 shift = LowerShift(colour, turn > 90 && turn < 270);
  if (art) art->transform().SetPosition(shift);
  if (GameObject* holder = dice ? dice->placeHolders[static_cast<int>(colour)] : nullptr)
    holder->transform().SetPosition(DieCentre(colour) + shift);
  if (Canvas* canvas = Canvas::RootOf(*words)) {
    // The words follow the plate wherever the camera shows it (turned round for the
    // room's second player, or a window of another shape).
    const Vec2 at = WorldToCanvas(engine(), *canvas, WordsCentre(colour) + shift);
    const float unit = (WorldToCanvas(engine(), *canvas, WordsCentre(colour) + shift + Vec2{0, 1}) - at).Length();
    const Vec2 box{kWordsWidth * unit, kPlateSize.y * unit};
    RectTransform::Of(*words).Place({0, 0}, at, box);
    if (person) {
      const Vec2 face = WorldToCanvas(engine(), *canvas, AvatarCentre(colour) + shift);
      const float side = kAvatar * 0.62f * unit;
      RectTransform::Of(person->gameObject()).Place({0, 0}, face - at + box / 2, {side, side});
    }
  }
  const bool mine = Mine();
  const bool signedIn = [&] {
    AllCanvas* shell = AllCanvas::Instance(engine());
    return shell && shell->Name && !shell->Name->text.empty();
  }();
  if (name) {
    name->text = Who();
    name->translate = !(mine && signedIn);  // the player's own name, shown as it is
  }
  // The balance shows for this device's own signed-in player; the others show their colour.
  PrivateData* data = PrivateData::Instance(engine());
  const bool balance = mine && signedIn && data;
  // Under the player's name: the balance, or the colour unless the name is the colour.
  if (detail) {
    const std::string who = name ? name->text : "";
    detail->text = balance ? std::to_string(data->Coin()) : who == TokenTypeName(colour) ? "" : TokenTypeName(colour);
  }
  if (coin) coin->SetEnabled(balance);
  // The own picture stands in for the drawn figure on this device's plate.
  const bool ownPicture = picture && mine && signedIn;
  if (picture) picture->SetEnabled(ownPicture);
  if (person) person->SetEnabled(!ownPicture);
  const double wave = 0.5 + 0.5 * std::sin(engine().time().time * 6.283185307179586 / kPulsePeriod);
  if (glow) {
    glow->SetEnabled(HasTurn());
    glow->color = glow->color.WithAlpha(0.45f + 0.55f * static_cast<float>(wave));
  }
  const bool invite = InvitesThrow();
  // The words hold still (a changing colour would set them again every frame); the
  // plate's glow is what pulses.
  if (tap) tap->SetEnabled(invite);
  // A name alone stands in the plate's middle; with lines under it, it moves up.
  if (name) {
    const bool lines = invite || (detail && !detail->text.empty());
    RectTransform& r = RectTransform::Of(name->gameObject());
    r.Place({0.5f, 0.5f}, {0, lines ? 44.0f : 0.0f}, r.sizeDelta);
  }
}

void BuildPlayerPlates(Engine& e, GameObject& canvas, TurnManager& turns, DiceManager& dice, TokenManager& tokens,
                       int order) {
  using board_table::RoundedRect;
  GameObject& root = e.CreateObject("PlayerPlates");
  // The picture the player chose, cut round, as the menu shows it.
  std::shared_ptr<const Image> own;
  if (SaveStore& save = e.Get<SaveStore>(); save.FileExists(kLocalPicturePath))
    if (Result<Image> loaded = save.LoadImage(kLocalPicturePath); loaded.ok() && !loaded.value().empty())
      own = std::make_shared<Image>(std::move(loaded).value());
  for (int k = 0; k < 4; ++k) {
    const auto colour = static_cast<Token::TokenType>(k);
    const std::string colourName = TokenTypeName(colour);
    GameObject& art = e.CreateObject(colourName + "Plate", root);
    const Vec2 c = PlateCentre(colour);
    // Layer 0 is the turn's glow, which pulses; layer 1 the still art, one draw order
    // for the whole plate (layered by creation) so the painter keeps it as one picture.
    auto shape = [&](const char* name, Vec2 at, Sprite s, Vec2 size, Color fill, int layer) -> SpriteRenderer& {
      GameObject& o = e.CreateObject(name, art);
      o.transform().SetPosition(at);
      return o.AddComponent<SpriteRenderer>(std::move(s), size, fill, order + layer);
    };
    const Vec2 size = kPlateSize;
    SpriteRenderer& glow = shape("TurnGlow", c, RoundedRect(size + Vec2{0.36f, 0.36f}, 0.62f),
                                 size + Vec2{0.36f, 0.36f}, kGlow, 0);
    // Light from the top left of the screen, whichever way the board is seen.
    auto lit = [](SpriteRenderer& r, Vec2 anchor, Vec2 offset) {
      ScreenOffset& o = r.gameObject().AddComponent<ScreenOffset>();
      o.anchor = anchor;
      o.offset = offset;
    };
    lit(shape("Shadow", c + Vec2{0.08f, -0.14f}, RoundedRect(size, 0.5f), size, Color::Black().WithAlpha(0.35f), 1), c,
        {0.08f, -0.14f});
    shape("Edge", c, RoundedRect(size, 0.5f), size, kDark[k], 1);
    shape("Body", c, RoundedRect(size - Vec2{0.16f, 0.16f}, 0.44f), size - Vec2{0.16f, 0.16f}, kPlate, 1);
    // A lit upper half: the plate is a slightly domed bar.
    lit(shape("Sheen", c + Vec2{0, size.y * 0.22f}, RoundedRect({size.x - 0.4f, size.y * 0.42f}, 0.3f),
              {size.x - 0.4f, size.y * 0.42f}, Color::White().WithAlpha(0.06f), 1),
        c, {0, size.y * 0.22f});
    const Vec2 face = AvatarCentre(colour);
    shape("AvatarRing", face, Sprite::Circle(), {kAvatar + 0.16f, kAvatar + 0.16f}, theme::kSurface, 1);
    shape("Avatar", face, Sprite::Circle(), {kAvatar, kAvatar}, kColours[k], 1);
    lit(shape("AvatarShine", face + Vec2{-0.2f, 0.25f}, Sprite::Circle(), {kAvatar * 0.5f, kAvatar * 0.36f},
              Color::White().WithAlpha(0.18f), 1),
        face, {-0.2f, 0.25f});
    SpriteRenderer* picture = nullptr;
    if (own) {
      picture = &shape("Picture", face, Sprite::Picture(own), {kAvatar - 0.1f, kAvatar - 0.1f}, Color::White(), 1);
      picture->SetEnabled(false);
      picture->gameObject().AddComponent<FaceCamera>();  // upright on the screen
    }
    // The die's slot, the colour's, sunk into the plate; the die sits in it when thrown.
    shape("DieSlot", DieCentre(colour), RoundedRect({2.3f, 2.1f}, 0.36f), {2.3f, 2.1f},
          Color::Black().WithAlpha(0.28f), 1);
    art.SetActive(false);

    GameObject& words = e.CreateObject(colourName + "PlateWords", canvas);
    RectTransform::Of(words).Place({0, 0}, {0, 0}, {10, 10});
    // The plate's keeper stays active while it shows and hides the art and the words.
    PlayerPlate& plate = e.CreateObject(colourName + "PlayerPlate", root).AddComponent<PlayerPlate>();
    auto label = [&](const char* name, float y, float fontSize, Color ink, bool bold) -> Text& {
      GameObject& o = e.CreateObject(name, words);
      RectTransform::Of(o).Place({0.5f, 0.5f}, {0, y}, {kWordsWidth * kUnitsPerWorld, fontSize * 1.3f});
      Text& t = o.AddComponent<Text>("", fontSize);
      t.color = ink;
      t.bold = bold;
      t.wrap = false;
      t.shrinkToFit = true;
      t.raycastTarget = false;
      return t;
    };
    plate.name = &label("Name", 44, theme::kTypeLabel, theme::kInkOnDark, true);
    plate.detail = &label("Detail", 0, theme::kTypeCaption, theme::kGoldLight, false);
    plate.tap = &label("TapToRoll", -46, theme::kTypeCaption, theme::kGoldLight, true);
    plate.tap->text = PlayerPlate::kTapToRoll;
    GameObject& coin = e.CreateObject("BalanceCoin", words);
    RectTransform::Of(coin).Place({0.5f, 0.5f}, {-80, 0}, {34, 34});
    plate.coin = &coin.AddComponent<IconWidget>(Icon::Coin, theme::kGold);
    GameObject& person = e.CreateObject("Person", words);
    RectTransform::Of(person).Place({0, 0}, {0, 0}, {60, 60});
    plate.person = &person.AddComponent<IconWidget>(Icon::Person, theme::kInkOnDark);
    plate.colour = colour;
    plate.turns = &turns;
    plate.dice = &dice;
    plate.tokens = &tokens;
    plate.art = &art;
    plate.glow = &glow;
    plate.picture = picture;
    plate.words = &words;
    words.SetActive(false);
  }
}

}  // namespace khela
