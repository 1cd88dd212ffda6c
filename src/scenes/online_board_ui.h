#pragma once
// What the board scene adds for a board match against other devices: the room's
// starter with its waiting window, the relay of throws and taps through the room's
// server, the idle countdown, and the result screen of what the server decided.
namespace khela {

class Engine;
class GameObject;
class MatchResult;
class ReciveData;
class TokenManager;

void BuildOnlineBoard(Engine& engine, GameObject& canvas, ReciveData& hub, TokenManager& tokens, MatchResult& result);

}  // namespace khela
