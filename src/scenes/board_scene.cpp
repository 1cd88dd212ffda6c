#include "scenes/board_scene.h"

#include <array>
#include <string>
#include <vector>

#include "ai/opponent_controller.h"
#include "board/board_highlighter.h"
#include "board/board_input.h"
#include "board/camera_setup.h"
#include "board/home_base_manager.h"
#include "board/square.h"
#include "board/token.h"
#include "board/token_manager.h"
#include "board/token_trail.h"
#include "board/waypoint_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/game_master.h"
#include "match/game_play_ui_manager.h"
#include "match/match_result.h"
#include "match/match_starter.h"
#include "match/question_dialog.h"
#include "match/turn_banner.h"
#include "match/turn_manager.h"
#include "online/data_transfer.h"
#include "online/recive_data.h"
#include "online/server_place_holder.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics2d.h"
#include "platform/media/animator.h"
#include "platform/media/audio_clip.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/contrast.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "scenes/ad_units_ui.h"
#include "scenes/board_art.h"
#include "scenes/board_plates.h"
#include "scenes/board_table.h"
#include "scenes/board_theme.h"
#include "scenes/duel_scene.h"
#include "scenes/online_board_ui.h"
#include "scenes/shell_ui.h"
#include "scenes/ui_kit.h"
#include "shell/board_sounds.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"

namespace khela {
namespace {

using T = Token::TokenType;
constexpr const char* kColourNames[4] = {"Blue", "Red", "Green", "Yellow"};
constexpr const char* kYouWon = "You won!";
constexpr const char* kYouLost = "You lost";
using namespace board_theme;

// Sorting orders: board art, then trails, highlights, tokens (which sort themselves by
// screen height, always below zero), the player plates beside the board, and the dice on
// top. Still art shares one order and is layered by creation, so each layer of it is one
// draw command the software painter keeps as one picture.
constexpr int kOrderBoard = -3000, kOrderSquare = -2900, kOrderMark = -2800, kOrderHighlight = -2700,
              kOrderTrail = -2600, kOrderPlate = 0, kOrderDice = 10;
// A pawn's layers paint just above its shadow (the token's own renderer, whose order the
// token sets from its height on the screen).
constexpr int kPawnRim = 1, kPawnBody = 2, kPawnHead = 3, kPawnShine = 4;

// A place on the 15 by 15 grid, both numbers running from 0 to 14. Row 0 is the top row: Green's
// private column comes from the top and starts at row 1, Blue's comes from the bottom and starts
// at row 13.
struct Cell {
  int col, row;
};

// The ring in track order: up the left column of the bottom arm, along the left arm,
// round the top, the right and the bottom arm, 52 squares in all.
std::vector<Cell> RingCells() {
  // Index 0 is {0, 6} at the left edge. The walk goes right to {5, 6}, then steps diagonally to
  // {6, 5} and up, because the corner cell {6, 6} belongs to the centre. The other inner corners
  // are skipped the same way. The single cells {7, 0}, {14, 7}, {7, 14} and {0, 7} are the arm
  // ends at indexes 12, 25, 38 and 51. Start and gateway indexes count along this order, so
  // changing it moves them on the board.
  std::vector<Cell> r;
  for (int c = 0; c <= 5; ++c) r.push_back({c, 6});
  for (int w = 5; w >= 0; --w) r.push_back({6, w});
  r.push_back({7, 0});
  for (int w = 0; w <= 5; ++w) r.push_back({8, w});
  for (int c = 9; c <= 14; ++c) r.push_back({c, 6});
  r.push_back({14, 7});
  for (int c = 14; c >= 9; --c) r.push_back({c, 8});
  for (int w = 9; w <= 14; ++w) r.push_back({8, w});
  r.push_back({7, 14});
  for (int w = 14; w >= 9; --w) r.push_back({6, w});
  for (int c = 5; c >= 0; --c) r.push_back({c, 8});
  r.push_back({0, 7});
  return r;
}

// Private columns, each ending on the finishing square next to the centre.
std::array<std::vector<Cell>, 4> PrivateCells() {
  // Every column has six cells listed from the outer end inwards, so index 5 is the finishing
  // square. BuildWaypoints relies on the last entry being the finish.
  std::array<std::vector<Cell>, 4> p;
  for (int w = 13; w >= 8; --w) p[0].push_back({7, w});  // Blue, from the bottom
  for (int c = 1; c <= 6; ++c) p[1].push_back({c, 7});   // Red, from the left
  for (int w = 1; w <= 6; ++w) p[2].push_back({7, w});   // Green, from the top
  for (int c = 13; c >= 8; --c) p[3].push_back({c, 7});  // Yellow, from the right
  return p;
}

using rules::kGatewayIndex;
// Home quadrants: top-left corner cell of each colour's 6 x 6 base.
constexpr Cell kBaseCorner[4] = {{0, 9}, {0, 0}, {9, 0}, {9, 9}};

SpriteRenderer& AddSprite(GameObject& o, Sprite s, Vec2 size, Color c, int order) {
  return o.AddComponent<SpriteRenderer>(std::move(s), size, c, order);
}

// The position is on the board, not relative to the parent, even for nested objects: callers pass
// full coordinates such as kDiceAt[k] plus an offset. The object is parented first and then moved
// to that position.
GameObject& Sprited(Engine& e, const std::string& name, Transform* parent, Vec2 pos, Sprite s, Vec2 size, Color c,
                    int order) {
  GameObject& o = e.CreateObject(name, parent);
  o.transform().SetPosition(pos);
  AddSprite(o, std::move(s), size, c, order);
  return o;
}

// A shade or shine `offset` from `anchor` (local) that keeps its side on the screen when
// the camera is turned round.
void Lit(GameObject& o, Vec2 anchor, Vec2 offset) {
  ScreenOffset& s = o.AddComponent<ScreenOffset>();
  s.anchor = anchor;
  s.offset = offset;
}

// Each yard: the colour's square with a soft inner shade, the cream yard inside it with
// rounded corners, and four sunk slots (HomeBases) where the tokens wait.
void BuildYards(Engine& e, Transform& art) {
  for (int i = 0; i < 4; ++i) {
    const Vec2 c = BoardCell(kBaseCorner[i].col, kBaseCorner[i].row) + Vec2{2.5f, -2.5f};
    const std::string name = kColourNames[i];
    Sprited(e, name + "Base", &art, c, Sprite::Rectangle(), {5.94f, 5.94f}, kColours[i], kOrderBoard);
    Lit(Sprited(e, name + "BaseShade", &art, c + Vec2{0, -0.12f}, board_table::RoundedRect({4.5f, 4.5f}, 0.5f),
                {4.5f, 4.5f}, kDark[i].WithAlpha(0.55f), kOrderBoard),
        c, {0, -0.12f});
    Sprited(e, name + "BaseYard", &art, c, board_table::RoundedRect({4.3f, 4.3f}, 0.45f), {4.3f, 4.3f}, kSquare,
            kOrderBoard);
  }
  // The centre: four triangles pointing at the colours' columns, each with a lighter
  // inner triangle where the light falls, nothing printed over them.
  const Vec2 tri[4][3] = {{{-1.5f, -1.5f}, {1.5f, -1.5f}, {0, 0}},
                          {{-1.5f, 1.5f}, {-1.5f, -1.5f}, {0, 0}},
                          {{1.5f, 1.5f}, {-1.5f, 1.5f}, {0, 0}},
                          {{1.5f, -1.5f}, {1.5f, 1.5f}, {0, 0}}};
  for (int i = 0; i < 4; ++i) {
    std::vector<Vec2> pts{tri[i][0] / 3.0f, tri[i][1] / 3.0f, tri[i][2] / 3.0f};
    Sprited(e, std::string(kColourNames[i]) + "Goal", &art, {0, 0}, Sprite::Polygon(pts), {3, 3}, kColours[i],
            kOrderBoard);
    const Vec2 mid = (tri[i][0] + tri[i][1] + tri[i][2]) / 9.0f;
    std::vector<Vec2> inner;
    for (const Vec2& p : pts) inner.push_back(mid + (p - mid) * 0.55f);
    Sprited(e, std::string(kColourNames[i]) + "GoalLight", &art, {0, 0}, Sprite::Polygon(inner), {3, 3},
            kLight[i].WithAlpha(0.45f), kOrderBoard);
  }
}

void BuildBoardArt(Engine& e) {
  GameObject& art = e.CreateObject("BoardArt");
  board_table::BuildTable(e, art.transform(), kOrderBoard);
  BuildYards(e, art.transform());
}

Square& MakeSquare(Engine& e, const std::string& name, Transform& parent, Cell cell, Color fill, bool safe) {
  // A side of 0.94 in a cell of 1 leaves a gap of 0.06 between neighbours, through which the dark
  // frame shows as grid lines.
  GameObject& o = Sprited(e, name, &parent, BoardCell(cell.col, cell.row), Sprite::Rectangle(), {0.94f, 0.94f}, fill,
                          kOrderSquare);
  Square& sq = o.AddComponent<Square>();
  sq.isSafe = safe;
  return sq;
}

void BuildWaypoints(Engine& e) {
  GameObject& root = e.CreateObject("Waypoints");
  GameObject& ring = e.CreateObject("PublicWaypoints", root);
  const auto cells = RingCells();
  for (int i = 0; i < kRingLength; ++i) {
    int startOf = -1, gateOf = -1;
    for (int k = 0; k < 4; ++k) {
      if (kStartIndex[k] == i) startOf = k;
      if (kGatewayIndex[k] == i) gateOf = k;
    }
    const bool safe = rules::IsSafeRingSquare(i);
    Square& sq = MakeSquare(e, "Square" + std::to_string(i), ring.transform(), cells[i],
                            startOf >= 0 ? kColours[startOf] : kSquare, safe);
    if (startOf >= 0) sq.gameObject().SetTag(std::string(kColourNames[startOf]) + "StartingPoint");
    if (gateOf >= 0) sq.gameObject().SetTag(std::string(kColourNames[gateOf]) + "Gateway");
    if (safe)
      board_table::AddStar(e, sq.transform(), "SafeMark", sq.transform().position(), 0.72f,
                           startOf >= 0 ? Color::White().WithAlpha(0.9f) : kStar, kOrderMark);
  }
  GameObject& priv = e.CreateObject("PrivateWaypoints", root);
  const auto columns = PrivateCells();
  for (int k = 0; k < 4; ++k) {
    GameObject& col = e.CreateObject(std::string("Private") + kColourNames[k] + "Waypoints", priv);
    for (size_t j = 0; j < columns[k].size(); ++j) {
      const bool finish = j + 1 == columns[k].size();
      // The finishing square lies on the centre triangle: nothing is printed over it.
      Square& sq = MakeSquare(e, std::string(kColourNames[k]) + "Column" + std::to_string(j), col.transform(),
                              columns[k][j], finish ? Color::Clear() : kColours[k], false);
      if (finish) sq.gameObject().SetTag("FinishPoint");
    }
  }
  root.AddComponent<WaypointManager>().waypoints = &root;
}

void BuildHomeBases(Engine& e) {
  GameObject& root = e.CreateObject("HomeBases");
  for (int k = 0; k < 4; ++k) {
    GameObject& base = e.CreateObject(std::string(kColourNames[k]) + "HomeBasePoints", root);
    const Vec2 c = BoardCell(kBaseCorner[k].col, kBaseCorner[k].row) + Vec2{2.5f, -2.5f};
    const Vec2 offs[4] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // A sunk slot: the colour's rim, its shade along the top edge, a pale floor.
    for (int s = 0; s < 4; ++s) {
      GameObject& slot = Sprited(e, "Slot" + std::to_string(s), &base.transform(), c + offs[s], Sprite::Circle(),
                                 {1.34f, 1.34f}, kColours[k].WithAlpha(0.8f), kOrderMark);
      Lit(Sprited(e, "Shade", &slot.transform(), c + offs[s] + Vec2{0, 0.04f}, Sprite::Circle(), {1.1f, 1.1f},
                  kDark[k].WithAlpha(0.45f), kOrderMark),
          {0, 0}, {0, 0.04f});
      Lit(Sprited(e, "Floor", &slot.transform(), c + offs[s] + Vec2{0, -0.04f}, Sprite::Circle(), {1.06f, 1.06f},
                  theme::Lighter(kLight[k], 0.45f), kOrderMark),
          {0, 0}, {0, -0.04f});
    }
  }
  root.AddComponent<HomeBaseManager>().homebases = &root;
}

ObjectTemplate TrailTemplate(int colour) {
  // The colour is captured by value, because the template is called long after this function has
  // returned. Each call creates a new, separate mark.
  return [colour](Engine& e, Vec2 pos, float rot) -> GameObject& {
    GameObject& o = e.CreateObject("TokenTrail");
    o.transform().SetPosition(pos);
    o.transform().SetRotation(rot);
    AddSprite(o, Sprite::Circle(), {0.35f, 0.35f}, kColours[colour].WithAlpha(0.6f), kOrderTrail);
    // TrailFade looks for the TokenTrail on its own object to report the end of the fade, so both
    // have to sit on the same object.
    o.AddComponent<TokenTrail>();
    o.AddComponent<TrailFade>();
    return o;
  };
}

// One layer of a pawn, painted `offset` orders above the token's shadow.
void PawnLayer(Engine& e, GameObject& token, SpriteRenderer& shadow, const char* name, Vec2 at, float size, Color c,
               int offset) {
  GameObject& o = e.CreateObject(name, token);
  // Unlike the board pieces, a layer is placed relative to its token, so it travels along when the
  // token moves.
  o.transform().SetLocalPosition(at);
  SortWith& sort = o.AddComponent<SortWith>();
  sort.target = &shadow;
  sort.offset = offset;
  // The order 0 given here is only a start value: SortWith overwrites it in late update with the
  // shadow's order plus the offset. A token whose shadow is at -500 has its rim at -499 and its
  // shine at -496.
  sort.self = &AddSprite(o, Sprite::Circle(), {size, size}, c, 0);
}

// A pawn seen from above and a little in front: a soft shadow, a dark rim, the coloured
// base, a lighter head and a shine on the head.
ObjectTemplate TokenTemplate(int colour) {
  return [colour](Engine& e, Vec2 pos, float rot) -> GameObject& {
    GameObject& o = e.CreateObject(std::string(kColourNames[colour]) + "Token");
    o.transform().SetPosition(pos);
    o.transform().SetRotation(rot);
    // Wider than four fifths of a square, so a thumb finds it.
    SpriteRenderer& shadow = AddSprite(o, Sprite::Circle(), {0.98f, 0.98f}, kShadow, -1);
    PawnLayer(e, o, shadow, "Rim", {0, 0.06f}, 0.94f, kDark[colour], kPawnRim);
    PawnLayer(e, o, shadow, "Body", {0, 0.09f}, 0.82f, kColours[colour], kPawnBody);
    PawnLayer(e, o, shadow, "Head", {0, 0.16f}, 0.48f, kLight[colour], kPawnHead);
    PawnLayer(e, o, shadow, "Shine", {-0.1f, 0.26f}, 0.16f, Color::White().WithAlpha(0.75f), kPawnShine);
    o.AddComponent<BoxCollider2D>().size = {0.9f, 0.9f};
    // Upright on the screen whichever way the board is seen, also when the room's seat
    // is known only after the token was made.
    o.AddComponent<FaceCamera>();
    GameObject& ind = e.CreateObject("Indicator", o);
    Animator& anim = ind.AddComponent<Animator>();
    anim.AddParameter("Landed", Animator::ParamType::Trigger);
    anim.AddParameter("Idle", Animator::ParamType::Trigger);
    anim.AddState("Idle");
    anim.AddState("Landed");
    anim.SetDefaultState("Idle");
    anim.AddTransition({"", "Landed", {{"Landed", Animator::Condition::Mode::If, 0}}, std::nullopt});
    anim.AddTransition({"", "Idle", {{"Idle", Animator::Condition::Mode::If, 0}}, std::nullopt});
    IndicatorRing& ring = ind.AddComponent<IndicatorRing>();
    ring.animator = &anim;
    // The halo of a token that may move: a soft glow and a bright ring round the pawn,
    // breathing on the engine clock.
    ring.ring = &AddSprite(ind, Sprite::Circle(), {1.18f, 1.18f}, kGlow.WithAlpha(0.9f), kOrderHighlight + 1);
    GameObject& halo = e.CreateObject("Halo", ind);
    ring.halo = &AddSprite(halo, Sprite::Circle(), {1.5f, 1.5f}, kGlow.WithAlpha(0.4f), kOrderHighlight);
    Token& token = o.AddComponent<Token>();
    token.type = static_cast<T>(colour);
    token.jumpAudioClip = GameSounds::Get().hop;
    token.captureAudioClip = BoardSounds::Get().capture;
    token.tokenTrailTemplate = TrailTemplate(colour);
    return o;
  };
}

// A square with rounded corners, as a convex outline in unit space.
Sprite RoundedSquare(float radius) {
  // The corner arcs run counter-clockwise from the top right, five points each at 0, 22.5, 45,
  // 67.5 and 90 degrees, 20 points in all. The radius is a fraction of the side: 0.18 on a holder
  // 2.3 wide rounds it by about 0.41. It must stay at or below 0.5, or the arc centres cross over.
  std::vector<Vec2> pts;
  const Vec2 centres[4] = {{0.5f - radius, 0.5f - radius}, {-0.5f + radius, 0.5f - radius},
                           {-0.5f + radius, -0.5f + radius}, {0.5f - radius, -0.5f + radius}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= 4; ++k) pts.push_back(centres[c] + Vec2{radius, 0}.Rotated(90.0f * c + 22.5f * k));
  return Sprite::Polygon(pts);
}

void BuildDice(Engine& e, std::array<GameObject*, 4>& diceOut) {
  for (int k = 0; k < 4; ++k) {
    const std::string name = kColourNames[k];
    const Vec2 at = board_plates::DieCentre(static_cast<T>(k));
    // The holder is the die's slot on its colour's plate: a faint die waits there while
    // another colour throws.
    GameObject& holder = Sprited(e, name + "DiceHolder", nullptr, at, RoundedSquare(0.22f), {1.7f, 1.7f},
                                 kDieFace.WithAlpha(0.16f), kOrderDice);
    holder.SetTag(name + "DicePlaceHolder");
    GameObject& die = e.CreateObject("Dice" + name, holder);
    die.transform().SetPosition(at);
    // The die is as big as a touch target, and so is the area that takes its tap.
    die.AddComponent<BoxCollider2D>().size = {2.0f, 2.0f};
    Animator& anim = die.AddComponent<Animator>();
    anim.AddParameter("RollDice", Animator::ParamType::Trigger);
    anim.AddParameter("DiceNum", Animator::ParamType::Int);
    anim.AddParameter("CanTurn", Animator::ParamType::Bool);
    DiceFace& face = die.AddComponent<DiceFace>();
    face.animator = &anim;
    face.outline = Sprited(e, "Outline", &die.transform(), at, RoundedSquare(0.26f), {2.36f, 2.36f}, kGlow,
                           kOrderDice + 1)
                       .GetComponent<SpriteRenderer>();
    // The die's body turns while it tumbles; its shade, face and pips turn with it.
    GameObject& body = Sprited(e, "Body", &die.transform(), at, RoundedSquare(0.22f), {1.9f, 1.9f}, kDieShade,
                               kOrderDice + 2);
    face.body = &body.transform();
    const Vec2 faceAt = at + Vec2{-0.05f, 0.06f};
    Sprited(e, "Face", &body.transform(), faceAt, RoundedSquare(0.22f), {1.72f, 1.72f}, kDieFace, kOrderDice + 3);
    const Vec2 pipAt[7] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, 0}, {0, 0}, {0.5f, 0}, {-0.5f, -0.5f},
                           {0.5f, -0.5f}};
    for (int p = 0; p < 7; ++p) {
      GameObject& pip = Sprited(e, "Pip" + std::to_string(p), &body.transform(), faceAt + pipAt[p], Sprite::Circle(),
                                {0.33f, 0.33f}, kPip, kOrderDice + 4);
      face.pips[p] = pip.GetComponent<SpriteRenderer>();
    }
    Dice& dice = die.AddComponent<Dice>();
    dice.animator = &anim;
    dice.DiceRolleSFX = BoardSounds::Get().roll;
    face.landClip = BoardSounds::Get().land;
    face.dice = &dice;
    GameObject& relay = e.CreateObject(name + "DiceRelay");
    ServerPlaceHolder& place = relay.AddComponent<ServerPlaceHolder>();
    place.Watch(dice);
    diceOut[k] = &die;
  }
}

// The current colour's base lit on all four sides: bars just inside the base's edge,
// above the squares, pulsing gently.
GameObject& BaseHighlight(Engine& e, Transform& parent, int colour) {
  const Vec2 c = BoardCell(kBaseCorner[colour].col, kBaseCorner[colour].row) + Vec2{2.5f, -2.5f};
  GameObject& h = e.CreateObject(std::string(kColourNames[colour]) + "Highlight", parent.gameObject());
  h.transform().SetPosition(c);
  constexpr float kSide = 5.9f, kBar = 0.28f;
  // The centre line of a bar lies half its thickness inside the edge: 2.95 - 0.14 = 2.81, so its
  // outer side is flush with the base.
  const float inner = kSide / 2 - kBar / 2;
  // The two side bars are shortened by both bar thicknesses, 5.9 - 0.56 = 5.34, so they end where
  // the top and bottom bars begin. Overlapping corners would look brighter whenever the pulse
  // makes the bars translucent.
  const struct { Vec2 at, size; } bars[4] = {{{0, inner}, {kSide, kBar}},
                                             {{0, -inner}, {kSide, kBar}},
                                             {{-inner, 0}, {kBar, kSide - 2 * kBar}},
                                             {{inner, 0}, {kBar, kSide - 2 * kBar}}};
  Pulse& pulse = h.AddComponent<Pulse>();
  for (int i = 0; i < 4; ++i)
    pulse.renderers.push_back(Sprited(e, "Side" + std::to_string(i), &h.transform(), c + bars[i].at,
                                      Sprite::Rectangle(), bars[i].size, kGlow, kOrderHighlight)
                                  .GetComponent<SpriteRenderer>());
  return h;
}

Text& AddLabel(Engine& e, GameObject& parent, const char* name, std::string text, float size, Vec2 anchor, Vec2 pos,
               Vec2 box) {
  GameObject& o = e.CreateObject(name, parent);
  RectTransform::Of(o).Place(anchor, pos, box);
  return o.AddComponent<Text>(std::move(text), size);
}

}  // namespace

void BuildBoardScene(Engine& e) {
  // The match scene holds the duel when the menu chose it.
  if (GameMaster* chosen = GameMaster::instance(e); chosen && chosen->Kind() == MatchKind::Duel)
    return BuildDuelScene(e);
  GameObject& camObj = e.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  Camera& cam = camObj.AddComponent<Camera>();
  camObj.AddComponent<CameraSetup>();  // player 2 of a room sees the board turned round
  cam.orthographicSize = 14.5f;
  cam.backgroundColor = kTable;

  // Scene-wide components first, so they are set up before the pieces that use them.
  GameMaster& gm = e.CreateObject("GameMaster").AddComponent<GameMaster>();
  (void)gm;
  SoundManager& sound = e.CreateObject("SoundManager").AddComponent<SoundManager>();
  sound.Click = GameSounds::Get().click;
  ReciveData& hub = e.CreateObject("ReciveData").AddComponent<ReciveData>();

  BuildBoardArt(e);
  BuildWaypoints(e);
  BuildHomeBases(e);

  std::array<GameObject*, 4> dice{};
  BuildDice(e, dice);
  hub.Alldice.assign(dice.begin(), dice.end());
  DiceManager& diceManager = e.CreateObject("DiceManager").AddComponent<DiceManager>();

  BoardHighlighter& highlighter = e.CreateObject("BoardHighlighter").AddComponent<BoardHighlighter>();
  GameObject* highlights[4];
  for (int k = 0; k < 4; ++k) {
    highlights[k] = &BaseHighlight(e, highlighter.transform(), k);
    highlights[k]->SetActive(false);
  }
  highlighter.blueHighlight = highlights[0];
  highlighter.redHighlight = highlights[1];
  highlighter.greenHighlight = highlights[2];
  highlighter.yellowHighlight = highlights[3];

  TokenManager& tokenManager = e.CreateObject("TokenManager").AddComponent<TokenManager>();
  tokenManager.playerBlueTemplate = TokenTemplate(0);
  tokenManager.playerRedTemplate = TokenTemplate(1);
  tokenManager.playerGreenTemplate = TokenTemplate(2);
  tokenManager.playerYellowTemplate = TokenTemplate(3);

  DataTransfer& transfer = e.CreateObject("DataTransfer").AddComponent<DataTransfer>();
  transfer.MyTurn = GameSounds::Get().myTurn;
  transfer.OppTurn = GameSounds::Get().otherTurn;

  OpponentController& opponent = e.CreateObject("OpponentController").AddComponent<OpponentController>();
  TurnManager& turnManager = e.CreateObject("TurnManager").AddComponent<TurnManager>();
  transfer.Watch(turnManager);

  // Finish holders: one marker child per token home.
  GameObject& holders = e.CreateObject("FinishHolders");
  GameObject* finish[4];
  for (int k = 0; k < 4; ++k) finish[k] = &e.CreateObject(std::string("Player") + kColourNames[k], holders);

  // The interface: the result panel and the back dialog.
  GameObject& canvasObj = e.CreateObject("Canvas");
  canvasObj.AddComponent<Canvas>();
  RectTransform::Of(canvasObj);

  TurnBanner& banner = e.CreateObject("TurnBanner").AddComponent<TurnBanner>();
  banner.turnManager = &turnManager;
  banner.tokenManager = &tokenManager;
  banner.diceManager = &diceManager;
  // The banner is a pill in the colour whose turn it is, glowing in and out round it.
  GameObject& bannerGlow = e.CreateObject("TurnGlow", canvasObj);
  RectTransform::Of(bannerGlow).Place({0.5f, 1}, {0, -193}, {1052, 116});
  ImageWidget& glowFill = bannerGlow.AddComponent<ImageWidget>(kGlow);
  glowFill.cornerRadius = theme::kRadiusPill;
  glowFill.raycastTarget = false;
  GameObject& bannerBar = e.CreateObject("TurnBar", canvasObj);
  RectTransform::Of(bannerBar).Place({0.5f, 1}, {0, -193}, {1040, 104});
  ImageWidget& barFill = bannerBar.AddComponent<ImageWidget>(kBar);
  barFill.cornerRadius = theme::kRadiusPill;
  barFill.raycastTarget = false;
  TurnBarLook& barLook = bannerBar.AddComponent<TurnBarLook>();
  barLook.turns = &turnManager;
  barLook.bar = &barFill;
  barLook.glow = &glowFill;
  banner.label = &AddLabel(e, canvasObj, "turnLabel", "", kBannerFont, {0.5f, 1}, {0, -193}, {1000, 100});
  banner.label->color = Color::White();
  banner.label->bold = true;
  banner.label->raycastTarget = false;

  // Who plays each colour, beside its yard, with its die.
  BuildPlayerPlates(e, canvasObj, turnManager, diceManager, tokenManager, kOrderPlate);

  // The result panel opens as a layer over the whole screen (its scrim dims the board);
  // the match is over, so the back key does not close it.
  Layer& resultLayer = ui_kit::Overlay(e, canvasObj, "ResultPanel");
  resultLayer.scrim = theme::kScrim;
  GameObject& resultPanel = resultLayer.gameObject();
  resultPanel.AddComponent<BoardCover>();
  GameObject& resultCard = ui_kit::Card(e, resultPanel, "Card", {0, 0}, {880, 640}, {0.5f, 0.5f});
  GameObject& ribbon = e.CreateObject("Ribbon", resultCard);
  RectTransform::Of(ribbon).Place({0.5f, 1}, {0, -110}, {800, 170});
  ImageWidget& ribbonFill = ribbon.AddComponent<ImageWidget>(kAccent);
  ribbonFill.cornerRadius = theme::kRadiusM;
  Text& resultText = AddLabel(e, ribbon, "resultText", "", kTitleFont, {0.5f, 0.5f}, {0, 0}, {760, 150});
  resultText.color = Color::White();
  resultText.bold = true;
  // Against the computer the player's own outcome stands under the ribbon.
  Text& resultOwn = AddLabel(e, resultCard, "resultOwn", "", theme::kTypeHeading, {0.5f, 1}, {0, -250}, {840, 70});
  resultOwn.bold = true;
  Text& resultTurns = AddLabel(e, resultCard, "resultTurns", "", kBodyFont, {0.5f, 1}, {0, -330}, {840, 70});
  resultTurns.color = theme::kInkMuted;
  MatchResult& result = e.CreateObject("MatchResult").AddComponent<MatchResult>();
  ui_kit::ButtonWith(e, resultCard, "GoToMainMenu", "Menu", {-200, -500}, [&result] { result.GoToMainMenu(); },
                     {360, 132}, ui_kit::ButtonKind::Quiet);
  // The same match again: the choices stay kept in GameMaster.
  ui_kit::ButtonWith(e, resultCard, "PlayAgain", "Play again", {200, -500},
                     [&e] { e.LoadScene(kBoardSceneIndex); }, {360, 132});
  result.PlayerBlue = finish[0];
  result.PlayerRed = finish[1];
  result.PlayerGreen = finish[2];
  result.PlayerYellow = finish[3];
  result.resultPanel = &resultPanel;
  result.resultText = &resultText;
  result.winAudioClip = GameSounds::Get().win;
  result.onMatchOver.Add([&ribbonFill, &resultText, &resultOwn, &resultTurns, &tokenManager](Token::TokenType winner,
                                                                                              int turns) {
    // The ribbon takes the winner's colour; its words take ink where white would not read.
    const int k = static_cast<int>(winner);
    ribbonFill.color = kColours[k];
    resultText.color = contrast::ReadableOn(kColours[k], Color::White(), kInk);
    resultTurns.text = "after " + std::to_string(turns) + " turns";
    // One person against the computer: that person won or lost.
    int people = 0;
    bool personWon = false;
    for (auto& [colour, tokens] : tokenManager.Tokens())
      if (!tokens.empty() && tokens.front()->Player() == Token::TokenPlayer::Human) {
        ++people;
        personWon = colour == winner;
      }
    resultOwn.text = people == 1 ? (personWon ? kYouWon : kYouLost) : "";
    resultOwn.color = personWon ? theme::Darker(theme::kSuccess, 0.35f) : theme::kInkMuted;
  });
  resultPanel.SetActive(false);

  // The end-game question is a layer too. The back key asks it and never dismisses it,
  // so the layer is not closed by Escape. Ending is the destructive answer; playing on
  // is the main one.
  Layer& dialogLayer = ui_kit::Dialog(e, canvasObj, "QuestionDialog", {900, 560});
  dialogLayer.closesOnEscape = false;
  GameObject& dialogPanel = dialogLayer.gameObject();
  dialogPanel.AddComponent<BoardCover>();
  QuestionDialog& dialog = dialogPanel.AddComponent<QuestionDialog>();
  dialog.textMsg = &ui_kit::Label(e, dialogPanel, "textMsg", "", theme::kTypeHeading, {0, -160}, {800, 200});
  dialog.textMsg->bold = true;
  ui_kit::ButtonWith(e, dialogPanel, "Yes", "Yes", {-200, -400}, [&dialog] { dialog.Yes(); }, {360, 132},
                     ui_kit::ButtonKind::Danger);
  Button& no = ui_kit::ButtonWith(e, dialogPanel, "No", "No", {200, -400}, [&dialog] { dialog.No(); },
                                          {360, 132});
  ui_kit::SetDefaultButton(dialogPanel, no);
  dialogPanel.SetActive(false);
  GamePlayUIManager& gameUi = e.CreateObject("GamePlayUIManager").AddComponent<GamePlayUIManager>();
  gameUi.questionDialog = &dialog;

  MatchStarter& starter = e.CreateObject("MatchStarter").AddComponent<MatchStarter>();
  starter.waypointManager = e.Find("Waypoints") ? e.Find("Waypoints")->GetComponent<WaypointManager>() : nullptr;
  starter.homeBaseManager = e.Find("HomeBases") ? e.Find("HomeBases")->GetComponent<HomeBaseManager>() : nullptr;
  starter.tokenManager = &tokenManager;
  starter.diceManager = &diceManager;
  starter.turnManager = &turnManager;
  starter.opponentCtrl = &opponent;
  starter.highlighter = &highlighter;
  starter.matchResult = &result;

  if (GameMaster* chosen = GameMaster::instance(e); chosen && chosen->Kind() == MatchKind::OnlineBoard)
    BuildOnlineBoard(e, canvasObj, hub, tokenManager, result);

  // The shell and the banner unit (the ones from the menu stay; these copies go).
  BuildShell(e);
  BuildAdUnits(e);
}

}  // namespace khela
