#include "sim/sim_device.h"

#include <algorithm>

#include "platform/services/wire/frame.h"

namespace khela::sim {

Device::Device(ServerCore& core, int index) : core_(core), index_(index) { Link(); }

void Device::Link() {
  // The old link's frames never reach the new one: a dropped socket is gone.
  link_ = std::make_unique<InProcessTransport>(core_);
  InProcessTransport* mine = link_.get();
  link_->Start([this, mine](std::string frame) {
                 if (mine == link_.get()) Arrived(frame);
               },
               [this, mine](LinkState state, const Error&) {
                 if (mine == link_.get()) linked_ = state == LinkState::Open;
               });
}

Device::Return Device::Reconnect(const std::string& room) {
  if (moveUnanswered_) return Return::OwnMoveUnknown;
  Link();
  // Requests of the old link got no answer: they are lost, as on a real socket.
  pending_.clear();
  responses_.clear();
  const json session = Send("auth.resume", {{"token", token_}});
  if (!session.value("ok", false)) {
    // A store that failed the resume's commit: the device tries again on a later link.
    // A kept session the server no longer knows is a fault.
    if (session.value("error", json::object()).value("code", 0) == 401)
      oddities_.push_back("the kept session was refused");
    link_->Close();
    linked_ = false;
    return Return::NoSession;
  }
  const json r = Send(wire::room_op::kResume, {{"name", room}, {"after", calls_}});
  if (!r.value("ok", false)) return Return::SeatGone;  // its time ran out, or the match ended
  if (r["result"].value("actor", 0) != actor_) oddities_.push_back("the seat came back under another actor");
  out_ = false;
  ++resumes_;
  return Return::SeatTakenBack;
}

std::string Device::SignUp() {
  const std::string email = "sim" + std::to_string(index_) + "@example.com";
  const json account = Send("auth.signUp", {{"email", email}, {"password", "sim-password-1"}});
  player_ = account.value("result", json::object()).value("playerId", "");
  token_ = account.value("result", json::object()).value("token", "");
  const json record = {{"Name", "Sim " + std::to_string(index_)}, {"Gmail", email}, {"PhoneNumber", "0170"},
                       {"CoinData", "50"}};
  Send("db.setRaw", {{"path", "users/" + player_}, {"json", record.dump()}});
  return player_;
}

json Device::Send(const std::string& op, json args) {
  if (!linked_) return nullptr;
  const std::int64_t id = ++nextId_;
  int token = -1;
  if (op == wire::room_op::kRequest && args.value("method", "") == "Move") {
    const auto decoded = wire::DecodeArgs(args["args"]);
    if (decoded && !decoded->empty())
      if (const int32_t* t = std::get_if<int32_t>(&decoded->front())) token = *t;
  }
  pending_[id] = token;
  link_->Send(wire::MakeRequest(id, op, args));
  for (auto it = responses_.begin(); it != responses_.end(); ++it)
    if ((*it)["id"] == id) {
      json r = std::move(*it);
      responses_.erase(it);
      return r;
    }
  return nullptr;  // held back, or lost with the link
}

json Device::Ask(const std::string& method, const wire::RpcArgs& args) {
  return Send(wire::room_op::kRequest, {{"method", method}, {"args", wire::EncodeArgs(args)}});
}

void Device::Hold() {
  if (!linked_) return;
  link_->Hold();
  holding_ = true;
}

void Device::Release() {
  if (!holding_) return;
  holding_ = false;
  link_->Release();
}

void Device::Drop() {
  for (const auto& [id, token] : pending_)
    if (token >= 0) moveUnanswered_ = true;
  holding_ = false;
  link_->Drop();
  linked_ = false;
  out_ = true;
}

void Device::Arrived(const std::string& text) {
  const wire::Frame f = wire::ParseFrame(text);
  if (f.kind == wire::Frame::Kind::Response) {
    const std::int64_t id = f.id.is_number_integer() ? f.id.get<std::int64_t>() : 0;
    auto it = pending_.find(id);
    if (it == pending_.end()) {
      oddities_.push_back("a response to no request: " + text);
      return;
    }
    // A move of this device's own is relayed to the others only: it plays it when accepted.
    if (f.ok && it->second >= 0) Apply(it->second);
    pending_.erase(it);
    responses_.push_back(f.body);
    return;
  }
  if (f.kind != wire::Frame::Kind::Event) {
    oddities_.push_back("not a response nor an event: " + text);
    return;
  }
  if (f.name != wire::room_event::kCall) return;
  ++calls_;
  if (f.body.value("actor", -1) != 0) return;
  const auto args = wire::DecodeArgs(f.body.value("args", json::array()));
  if (!args) {
    oddities_.push_back("a server call with untyped arguments: " + text);
    return;
  }
  ServerCall(f.body.value("method", ""), *args);
}

namespace {
int Int(const wire::RpcArgs& a, size_t i) {
  const int32_t* v = i < a.size() ? std::get_if<int32_t>(&a[i]) : nullptr;
  return v ? *v : -1;
}
}  // namespace

void Device::ServerCall(const std::string& method, const wire::RpcArgs& args) {
  MatchModel& m = model_;
  if (method == "Start") {
    m.started = true;
  } else if (method == "Refused") {
    m.refused = true;
  } else if (method == "SpinServer") {
    m.started = true;
    m.spins.push_back({Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4)});
    // Spins are numbered from 1 with no gap: a gap is a spin the devices never saw.
    if (m.spins.back().number != static_cast<int>(m.spins.size()))
      oddities_.push_back("spin " + std::to_string(m.spins.back().number) + " came as the " +
                          std::to_string(m.spins.size()) + ". one seen");
  } else if (method == "Turn") {
    const auto colour = static_cast<rules::Colour>(Int(args, 0));
    if (colour != m.colour) m.sixes = 0;
    m.colour = colour;
    m.choosing = false;
  } else if (method == "RPCRoll") {
    // The shared rules decide what the throw means, on every device alike.
    m.face = Int(args, 0);
    m.colour = static_cast<rules::Colour>(Int(args, 1));
    // Throws come numbered from 1 with no gap, after the match's start.
    if (!m.started) oddities_.push_back("a throw before the match started");
    if (Int(args, 2) != m.throws + 1)
      oddities_.push_back("throw " + std::to_string(Int(args, 2)) + " came after throw " + std::to_string(m.throws));
    m.throws = Int(args, 2);
    m.movable = rules::MovableTokens(m.board, m.colour, m.face);
    const rules::ThrowDecision d = rules::DecideThrow(m.face, m.sixes, m.movable.size());
    m.sixes = d.sixes;
    m.choosing = d.result == rules::ThrowResult::Choose;
    if (d.result == rules::ThrowResult::PlayLone) Apply(m.movable.front());
    if (d.result == rules::ThrowResult::ThreeSixes || d.result == rules::ThrowResult::NoMove) m.sixes = 0;
  } else if (method == "SendToken") {
    Apply(Int(args, 2));
  } else if (method == "Result") {
    json r = json::array();
    for (const auto& a : args) r.push_back(wire::EncodeArg(a));
    m.result = r;
  }
}

void Device::Apply(int token) {
  MatchModel& m = model_;
  if (!rules::ApplyMove(m.board, m.colour, token, m.face).moved)
    oddities_.push_back("a move the rules refuse: token " + std::to_string(token));
  m.choosing = false;
  if (!rules::ThrowsAgain(m.face)) m.sixes = 0;
}

}  // namespace khela::sim
