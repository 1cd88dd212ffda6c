#include "scenes/board_scene.h"

#include <array>
#include <string>
#include <vector>

#include "ai/opponent_controller.h"
#include "board/board_highlighter.h"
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
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ad_units_ui.h"
#include "scenes/board_art.h"
#include "scenes/shell_ui.h"
#include "shell/camera_setup.h"
#include "shell/sound_manager.h"

namespace khela {
namespace {

using T = Token::TokenType;
constexpr const char* kColourNames[4] = {"Blue", "Red", "Green", "Yellow"};
constexpr Color kColours[4] = {Color::RGB8(0x2f, 0x6f, 0xd8), Color::RGB8(0xd8, 0x3a, 0x34),
                               Color::RGB8(0x2f, 0xa8, 0x4f), Color::RGB8(0xf0, 0xc0, 0x20)};
constexpr Color kDark[4] = {Color::RGB8(0x1a, 0x3f, 0x80), Color::RGB8(0x80, 0x1e, 0x1b),
                            Color::RGB8(0x1a, 0x60, 0x2c), Color::RGB8(0x8c, 0x6e, 0x0e)};
constexpr Color kTable = Color::RGB8(0x23, 0x1f, 0x2e);
constexpr Color kSquare = Color::RGB8(0xfb, 0xf8, 0xf0);
constexpr Color kLine = Color::RGB8(0x3a, 0x34, 0x44);
constexpr Color kStar = Color::RGB8(0x9a, 0x92, 0xa8);

// Sorting orders: board art, then trails, highlights, tokens (which sort themselves by
// screen height, always below zero), and the dice on top.
constexpr int kOrderBoard = -3000, kOrderSquare = -2900, kOrderMark = -2800, kOrderHighlight = -2700,
              kOrderTrail = -2600, kOrderDice = 10;

struct Cell {
  int col, row;
};

// The ring in track order: up the left column of the bottom arm, along the left arm,
// round the top, the right and the bottom arm, 52 squares in all.
std::vector<Cell> RingCells() {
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
  std::array<std::vector<Cell>, 4> p;
  for (int w = 13; w >= 8; --w) p[0].push_back({7, w});  // Blue, from the bottom
  for (int c = 1; c <= 6; ++c) p[1].push_back({c, 7});   // Red, from the left
  for (int w = 1; w <= 6; ++w) p[2].push_back({7, w});   // Green, from the top
  for (int c = 13; c >= 8; --c) p[3].push_back({c, 7});  // Yellow, from the right
  return p;
}

constexpr int kGatewayIndex[4] = {38, 51, 12, 25};
// Home quadrants: top-left corner cell of each colour's 6 x 6 base.
constexpr Cell kBaseCorner[4] = {{0, 9}, {0, 0}, {9, 0}, {9, 9}};
// Dice holders sit outside the board beside their colour's corner.
constexpr Vec2 kDiceAt[4] = {{-5.0f, -9.6f}, {-5.0f, 9.6f}, {5.0f, 9.6f}, {5.0f, -9.6f}};

SpriteRenderer& AddSprite(GameObject& o, Sprite s, Vec2 size, Color c, int order) {
  return o.AddComponent<SpriteRenderer>(std::move(s), size, c, order);
}

GameObject& Sprited(Engine& e, const std::string& name, Transform* parent, Vec2 pos, Sprite s, Vec2 size, Color c,
                    int order) {
  GameObject& o = e.CreateObject(name, parent);
  o.transform().SetPosition(pos);
  AddSprite(o, std::move(s), size, c, order);
  return o;
}

Sprite Star() {
  std::vector<Vec2> pts;
  for (int i = 0; i < 8; ++i) pts.push_back(Vec2{0.5f, 0}.Rotated(45.0f * i + 22.5f));
  return Sprite::Polygon(pts);
}

void BuildBoardArt(Engine& e) {
  GameObject& art = e.CreateObject("BoardArt");
  Sprited(e, "Frame", &art.transform(), {0, 0}, Sprite::Rectangle(), {15.4f, 15.4f}, kLine, kOrderBoard);
  for (int i = 0; i < 4; ++i) {
    const Vec2 c = BoardCell(kBaseCorner[i].col, kBaseCorner[i].row) + Vec2{2.5f, -2.5f};
    Sprited(e, std::string(kColourNames[i]) + "Base", &art.transform(), c, Sprite::Rectangle(), {5.9f, 5.9f},
            kColours[i], kOrderBoard + 1);
    Sprited(e, std::string(kColourNames[i]) + "BaseYard", &art.transform(), c, Sprite::Rectangle(), {4.2f, 4.2f},
            kSquare, kOrderBoard + 2);
  }
  // The centre: four triangles pointing at the colours' columns.
  const Vec2 tri[4][3] = {{{-1.5f, -1.5f}, {1.5f, -1.5f}, {0, 0}},
                          {{-1.5f, 1.5f}, {-1.5f, -1.5f}, {0, 0}},
                          {{1.5f, 1.5f}, {-1.5f, 1.5f}, {0, 0}},
                          {{1.5f, -1.5f}, {1.5f, 1.5f}, {0, 0}}};
  for (int i = 0; i < 4; ++i) {
    std::vector<Vec2> pts{tri[i][0] / 3.0f, tri[i][1] / 3.0f, tri[i][2] / 3.0f};
    Sprited(e, std::string(kColourNames[i]) + "Goal", &art.transform(), {0, 0}, Sprite::Polygon(pts), {3, 3},
            kColours[i], kOrderBoard + 1);
  }
}

Square& MakeSquare(Engine& e, const std::string& name, Transform& parent, Cell cell, Color fill, bool safe) {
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
    int startOf = -1, gateOf = -1, starOf = -1;
    for (int k = 0; k < 4; ++k) {
      if (kStartIndex[k] == i) startOf = k;
      if (kGatewayIndex[k] == i) gateOf = k;
      if ((kStartIndex[k] + 8) % kRingLength == i) starOf = k;
    }
    const bool safe = startOf >= 0 || starOf >= 0;
    Square& sq = MakeSquare(e, "Square" + std::to_string(i), ring.transform(), cells[i],
                            startOf >= 0 ? kColours[startOf] : kSquare, safe);
    if (startOf >= 0) sq.gameObject().SetTag(std::string(kColourNames[startOf]) + "StartingPoint");
    if (gateOf >= 0) sq.gameObject().SetTag(std::string(kColourNames[gateOf]) + "Gateway");
    if (safe)
      Sprited(e, "SafeMark", &sq.transform(), sq.transform().position(), Star(), {0.6f, 0.6f},
              startOf >= 0 ? Color::White().WithAlpha(0.85f) : kStar, kOrderMark);
  }
  GameObject& priv = e.CreateObject("PrivateWaypoints", root);
  const auto columns = PrivateCells();
  for (int k = 0; k < 4; ++k) {
    GameObject& col = e.CreateObject(std::string("Private") + kColourNames[k] + "Waypoints", priv);
    for (size_t j = 0; j < columns[k].size(); ++j) {
      const bool finish = j + 1 == columns[k].size();
      Square& sq = MakeSquare(e, std::string(kColourNames[k]) + "Column" + std::to_string(j), col.transform(),
                              columns[k][j], finish ? kDark[k] : kColours[k], false);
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
    for (int s = 0; s < 4; ++s)
      Sprited(e, "Slot" + std::to_string(s), &base.transform(), c + offs[s], Sprite::Circle(), {1.1f, 1.1f},
              kColours[k].WithAlpha(0.35f), kOrderMark);
  }
  root.AddComponent<HomeBaseManager>().homebases = &root;
}

ObjectTemplate TrailTemplate(int colour) {
  return [colour](Engine& e, Vec2 pos, float rot) -> GameObject& {
    GameObject& o = e.CreateObject("TokenTrail");
    o.transform().SetPosition(pos);
    o.transform().SetRotation(rot);
    AddSprite(o, Sprite::Circle(), {0.35f, 0.35f}, kColours[colour].WithAlpha(0.6f), kOrderTrail);
    o.AddComponent<TokenTrail>();
    o.AddComponent<TrailFade>();
    return o;
  };
}

ObjectTemplate TokenTemplate(int colour, AudioClipPtr jump) {
  return [colour, jump](Engine& e, Vec2 pos, float rot) -> GameObject& {
    GameObject& o = e.CreateObject(std::string(kColourNames[colour]) + "Token");
    o.transform().SetPosition(pos);
    o.transform().SetRotation(rot);
    // The token's own renderer is its white rim; the coloured body paints just above it.
    SpriteRenderer& rim = AddSprite(o, Sprite::Circle(), {0.86f, 0.86f}, Color::White(), -1);
    GameObject& body = e.CreateObject("Body", o);
    SortWith& sort = body.AddComponent<SortWith>();
    sort.target = &rim;
    sort.self = &AddSprite(body, Sprite::Circle(), {0.66f, 0.66f}, kColours[colour], 0);
    o.AddComponent<BoxCollider2D>().size = {0.8f, 0.8f};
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
    ring.ring = &AddSprite(ind, Sprite::Circle(), {1.05f, 1.05f}, Color::White().WithAlpha(0.55f), kOrderHighlight);
    Token& token = o.AddComponent<Token>();
    token.type = static_cast<T>(colour);
    token.jumpAudioClip = jump;
    token.tokenTrailTemplate = TrailTemplate(colour);
    return o;
  };
}

void BuildDice(Engine& e, std::array<GameObject*, 4>& diceOut, AudioClipPtr rollSfx) {
  for (int k = 0; k < 4; ++k) {
    const std::string name = kColourNames[k];
    GameObject& holder = Sprited(e, name + "DiceHolder", nullptr, kDiceAt[k], Sprite::Rectangle(), {2.2f, 2.2f},
                                 kColours[k].WithAlpha(0.5f), kOrderDice);
    holder.SetTag(name + "DicePlaceHolder");
    GameObject& die = Sprited(e, "Dice" + name, &holder.transform(), kDiceAt[k], Sprite::Rectangle(), {1.6f, 1.6f},
                              Color::White(), kOrderDice + 2);
    die.AddComponent<BoxCollider2D>().size = {1.6f, 1.6f};
    Animator& anim = die.AddComponent<Animator>();
    anim.AddParameter("RollDice", Animator::ParamType::Trigger);
    anim.AddParameter("DiceNum", Animator::ParamType::Int);
    anim.AddParameter("CanTurn", Animator::ParamType::Bool);
    DiceFace& face = die.AddComponent<DiceFace>();
    face.animator = &anim;
    face.outline = Sprited(e, "Outline", &die.transform(), kDiceAt[k], Sprite::Rectangle(), {1.9f, 1.9f},
                           Color::RGB8(0xff, 0xf0, 0x80), kOrderDice + 1)
                       .GetComponent<SpriteRenderer>();
    const Vec2 pipAt[7] = {{-0.45f, 0.45f}, {0.45f, 0.45f}, {-0.45f, 0}, {0, 0}, {0.45f, 0}, {-0.45f, -0.45f},
                           {0.45f, -0.45f}};
    for (int p = 0; p < 7; ++p) {
      GameObject& pip = Sprited(e, "Pip" + std::to_string(p), &die.transform(), kDiceAt[k] + pipAt[p],
                                Sprite::Circle(), {0.3f, 0.3f}, Color::RGB8(0x22, 0x22, 0x22), kOrderDice + 3);
      face.pips[p] = pip.GetComponent<SpriteRenderer>();
    }
    Dice& dice = die.AddComponent<Dice>();
    dice.animator = &anim;
    dice.DiceRolleSFX = rollSfx;
    GameObject& relay = e.CreateObject(name + "DiceRelay");
    ServerPlaceHolder& place = relay.AddComponent<ServerPlaceHolder>();
    place.dice = &dice;
    dice.placeHolder = &place;
    diceOut[k] = &die;
  }
}

Text& AddLabel(Engine& e, GameObject& parent, const char* name, std::string text, float size, Vec2 anchor, Vec2 pos,
               Vec2 box) {
  GameObject& o = e.CreateObject(name, parent);
  RectTransform::Of(o).Place(anchor, pos, box);
  return o.AddComponent<Text>(std::move(text), size);
}

Button& AddButton(Engine& e, GameObject& parent, const char* name, const char* caption, Vec2 pos, Color color) {
  GameObject& o = e.CreateObject(name, parent);
  RectTransform::Of(o).Place({0.5f, 0.5f}, pos, {320, 120});
  Button& b = o.AddComponent<Button>();
  b.colors.normal = color;
  Text& t = AddLabel(e, o, "Text", caption, 48, {0.5f, 0.5f}, {0, 0}, {320, 120});
  t.color = Color::White();
  t.bold = true;
  t.raycastTarget = false;
  return b;
}

}  // namespace

void BuildBoardScene(Engine& e) {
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
  sound.Click = std::make_shared<const AudioClip>(AudioClip::Tone("Click", 1200, 0.03, 0.25f));
  ReciveData& hub = e.CreateObject("ReciveData").AddComponent<ReciveData>();

  BuildBoardArt(e);
  BuildWaypoints(e);
  BuildHomeBases(e);

  std::array<GameObject*, 4> dice{};
  BuildDice(e, dice, std::make_shared<const AudioClip>(AudioClip::Noise("DiceRoll", 0.25, 0.3f)));
  hub.Alldice.assign(dice.begin(), dice.end());
  DiceManager& diceManager = e.CreateObject("DiceManager").AddComponent<DiceManager>();

  BoardHighlighter& highlighter = e.CreateObject("BoardHighlighter").AddComponent<BoardHighlighter>();
  GameObject* highlights[4];
  for (int k = 0; k < 4; ++k) {
    const Vec2 c = BoardCell(kBaseCorner[k].col, kBaseCorner[k].row) + Vec2{2.5f, -2.5f};
    GameObject& h = Sprited(e, std::string(kColourNames[k]) + "Highlight", &highlighter.transform(), c,
                            Sprite::Rectangle(), {6.4f, 6.4f}, Color::White().WithAlpha(0.6f), kOrderBoard + 0);
    h.SetActive(false);
    highlights[k] = &h;
  }
  highlighter.blueHighlight = highlights[0];
  highlighter.redHighlight = highlights[1];
  highlighter.greenHighlight = highlights[2];
  highlighter.yellowHighlight = highlights[3];

  const AudioClipPtr jump = std::make_shared<const AudioClip>(AudioClip::Tone("Jump", 660, 0.06, 0.3f));
  TokenManager& tokenManager = e.CreateObject("TokenManager").AddComponent<TokenManager>();
  tokenManager.playerBlueTemplate = TokenTemplate(0, jump);
  tokenManager.playerRedTemplate = TokenTemplate(1, jump);
  tokenManager.playerGreenTemplate = TokenTemplate(2, jump);
  tokenManager.playerYellowTemplate = TokenTemplate(3, jump);

  DataTransfer& transfer = e.CreateObject("DataTransfer").AddComponent<DataTransfer>();
  transfer.MyTurn = std::make_shared<const AudioClip>(AudioClip::Chirp("MyTurn", 440, 880, 0.18, 0.3f));
  transfer.OppTurn = std::make_shared<const AudioClip>(AudioClip::Chirp("OppTurn", 660, 330, 0.18, 0.3f));

  OpponentController& opponent = e.CreateObject("OpponentController").AddComponent<OpponentController>();
  TurnManager& turnManager = e.CreateObject("TurnManager").AddComponent<TurnManager>();
  turnManager.dataTransfer = &transfer;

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
  banner.label = &AddLabel(e, canvasObj, "turnLabel", "", 64, {0.5f, 1}, {0, -110}, {1000, 110});
  banner.label->color = Color::White();
  banner.label->bold = true;

  GameObject& resultPanel = e.CreateObject("ResultPanel", canvasObj);
  RectTransform::Of(resultPanel).Place({0.5f, 0.5f}, {0, 0}, {860, 520});
  resultPanel.AddComponent<ImageWidget>(Color::RGB8(0xf4, 0xf1, 0xe8));
  Text& resultText = AddLabel(e, resultPanel, "resultText", "", 72, {0.5f, 1}, {0, -140}, {800, 140});
  resultText.bold = true;
  Button& back = AddButton(e, resultPanel, "GoToMainMenu", "Menu", {0, -120}, Color::RGB8(0xe0, 0x6c, 0x3c));
  MatchResult& result = e.CreateObject("MatchResult").AddComponent<MatchResult>();
  result.PlayerBlue = finish[0];
  result.PlayerRed = finish[1];
  result.PlayerGreen = finish[2];
  result.PlayerYellow = finish[3];
  result.resultPanel = &resultPanel;
  result.resultText = &resultText;
  back.onClick.Add([&result] { result.GoToMainMenu(); });
  resultPanel.SetActive(false);

  GameObject& dialogPanel = e.CreateObject("QuestionDialog", canvasObj);
  RectTransform::Of(dialogPanel).Place({0.5f, 0.5f}, {0, 0}, {900, 560});
  dialogPanel.AddComponent<ImageWidget>(Color::RGB8(0xf4, 0xf1, 0xe8));
  QuestionDialog& dialog = dialogPanel.AddComponent<QuestionDialog>();
  dialog.textMsg = &AddLabel(e, dialogPanel, "textMsg", "", 52, {0.5f, 1}, {0, -150}, {820, 200});
  Button& yes = AddButton(e, dialogPanel, "Yes", "Yes", {-190, -150}, Color::RGB8(0xd8, 0x3a, 0x34));
  Button& no = AddButton(e, dialogPanel, "No", "No", {190, -150}, Color::RGB8(0x2f, 0xa8, 0x4f));
  yes.onClick.Add([&dialog] { dialog.Yes(); });
  no.onClick.Add([&dialog] { dialog.No(); });
  dialogPanel.SetActive(false);
  e.CreateObject("GamePlayUIManager").AddComponent<GamePlayUIManager>().questionDialog = &dialog;

  MatchStarter& starter = e.CreateObject("MatchStarter").AddComponent<MatchStarter>();
  starter.waypointManager = e.Find("Waypoints") ? e.Find("Waypoints")->GetComponent<WaypointManager>() : nullptr;
  starter.homeBaseManager = e.Find("HomeBases") ? e.Find("HomeBases")->GetComponent<HomeBaseManager>() : nullptr;
  starter.tokenManager = &tokenManager;
  starter.diceManager = &diceManager;
  starter.turnManager = &turnManager;
  starter.opponentCtrl = &opponent;
  starter.highlighter = &highlighter;
  starter.matchResult = &result;

  // The shell and the banner unit (the ones from the menu stay; these copies go).
  BuildShell(e);
  BuildAdUnits(e);
}

}  // namespace khela
