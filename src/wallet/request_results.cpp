/*
 * Brings a player's stored decisions to the screen one at a time. Database listeners set up in
 * OnStart hand each snapshot to Take, which drops decisions already marked as shown or already
 * queued and sorts the rest by time. ShowNext takes the front of the queue, marks it in the
 * settings and opens the panel; Dismiss closes the panel and moves on. The panel's active state
 * doubles as the sign that a message is up.
 */
#include "wallet/request_results.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/players.h"
#include "platform/services/wire/requests.h"
#include "platform/storage/settings.h"
#include "platform/ui/text.h"

namespace khela {

std::vector<RequestResult> ReadRequestResults(RequestResult::Kind kind, const DataSnapshot& node) {
  std::vector<RequestResult> out;
  for (const DataSnapshot& amount : node.Children())
    for (const DataSnapshot& time : amount.Children()) {
      const nlohmann::json& v = time.Value();
      if (!v.is_string()) continue;
      const std::string decision = v.get<std::string>();
      // Any other text is skipped rather than read as a refusal, since accepted is false for
      // everything but the accepted word.
      if (decision != wire::requests::kAccepted && decision != wire::requests::kRejected) continue;
      out.push_back({kind, amount.Key(), time.Key(), decision == wire::requests::kAccepted});
    }
  return out;
}

std::string RequestResultMessage(const RequestResult& r) {
  const bool deposit = r.kind == RequestResult::Kind::Deposit;
  // all_of is true for an empty range, so the empty test is needed as well. A text such as
  // "invalid" gets the wording without a number.
  const bool hasAmount = !r.amount.empty() && std::all_of(r.amount.begin(), r.amount.end(),
                                                          [](char c) { return c >= '0' && c <= '9'; });
  if (!hasAmount) {
    if (deposit) return r.accepted ? "Your deposit request was accepted" : "Your deposit request was refused";
    return r.accepted ? "Your withdrawal request was paid" : "Your withdrawal request was refused";
  }
  // The amount as a plain number ("0500" was filed as 500 coins).
  std::string amount = r.amount;
  // For "0500" the first nonzero digit is at 1, so one character goes and "500" is left. For "000"
  // nothing is found, and the min limits the cut to 2, leaving "0". The amount is not empty here,
  // so size() - 1 cannot wrap.
  amount.erase(0, std::min(amount.find_first_not_of('0'), amount.size() - 1));
  if (deposit)
    return "Your deposit of " + amount + (r.accepted ? " coins was accepted" : " coins was refused");
  return "Your withdrawal of " + amount + (r.accepted ? " coins was paid" : " coins was refused");
}

int64_t RequestResultTimeOrder(const std::string& time) {
  static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
  int hh = 0, mm = 0, dd = 0, yyyy = 0;
  char month[16] = {};
  // The width of 15 leaves room for the terminator in month. All five fields must be read, or the
  // key counts as no time.
  if (std::sscanf(time.c_str(), "%2d:%2d %2d %15[A-Za-z], %4d", &hh, &mm, &dd, month, &yyyy) != 5) return 0;
  // Month, day, hour and minute each take two decimal digits below the year, so comparing numbers
  // compares times: day 3 at 14:05 ends in 031405. The result has twelve digits for a four-digit
  // year, which is why it is built in 64 bits.
  for (size_t m = 0; m < kMonths.size(); ++m)
    if (std::string(month) == kMonths[m])
      return ((((static_cast<int64_t>(yyyy) * 100 + static_cast<int64_t>(m) + 1) * 100 + dd) * 100 + hh) * 100) + mm;
  return 0;
}

// ---------------------------------------------------------------- ShownResults

std::string ShownResults::Mark(const std::string& playerId, const RequestResult& r) {
  // FNV-1a over the player and the decision: the settings hold no id or amount.
  std::string text = playerId + '\n' + (r.kind == RequestResult::Kind::Deposit ? "D" : "W") + '\n' + r.amount +
                     '\n' + r.time + '\n' + (r.accepted ? "A" : "R");
  // The newlines in the text keep neighbouring fields from running together, so different splits
  // of the same characters do not hash alike by construction. The multiplication below wraps at 64
  // bits, as the hash expects.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  // Sixteen zero-padded digits and the terminator fill the buffer. A mark holds no space, so Has
  // and Add can split the stored list at spaces.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

bool ShownResults::Has(const std::string& playerId, const RequestResult& r) const {
  const std::string marks = settings_.GetString(Settings::kShownRequestResultsKey);
  const std::string mark = Mark(playerId, r);
  std::istringstream in(marks);
  for (std::string m; in >> m;)
    if (m == mark) return true;
  return false;
}

void ShownResults::Add(const std::string& playerId, const RequestResult& r) {
  std::vector<std::string> marks;
  std::istringstream in(settings_.GetString(Settings::kShownRequestResultsKey));
  for (std::string m; in >> m;) marks.push_back(m);
  marks.push_back(Mark(playerId, r));
  // New marks go to the end, so the oldest are at the front: 513 marks lose the first one. The
  // size test also keeps end() - kShownLimit inside the vector.
  if (marks.size() > kShownLimit) marks.erase(marks.begin(), marks.end() - kShownLimit);
  std::string joined;
  for (const std::string& m : marks) joined += (joined.empty() ? "" : " ") + m;
  settings_.SetString(Settings::kShownRequestResultsKey, joined);
}

// ---------------------------------------------------------------- RequestResults

void RequestResultListeners::RemoveAll() {
  for (auto& [ref, id] : live) ref.RemoveValueListener(id);
  live.clear();
}

void RequestResults::OnStart() {
  // Hidden before any listener is added, because Take reads an active panel as a message being up.
  if (panel) panel->SetActive(false);
  RequestResultListeners& listeners = engine().Get<RequestResultListeners>();
  // Done before the early returns below, so a menu without a signed-in player also ends the
  // previous menu's listeners.
  listeners.RemoveAll();
  GameServices& services = engine().Get<GameServices>();
  if (!services.database || !services.auth) return;
  std::optional<UserInfo> user = services.auth->CurrentUser();
  if (!user || user->userId.empty()) return;
  playerId_ = user->userId;
  DatabaseReference player = services.database->RootReference().Child(wire::players::kUsers).Child(playerId_);
  // The listeners can outlive this component, until a later menu removes them, so the callback
  // holds a Ref and tests it instead of using a bare this.
  Ref<RequestResults> self(this);
  for (auto [node, kind] : {std::pair{kDepositNode, RequestResult::Kind::Deposit},
                            std::pair{kWithdrawalNode, RequestResult::Kind::Withdrawal}}) {
    DatabaseReference ref = player.Child(node);
    // `kind` copied by name: not every compiler captures a structured binding.
    ValueListenerId id = ref.AddValueListener([self, kind = kind](const DataSnapshot& s) {
      if (self) self->Take(kind, s);
    });
    listeners.live.emplace_back(ref, id);
  }
}

void RequestResults::Take(RequestResult::Kind kind, const DataSnapshot& node) {
  ShownResults shown(engine().Get<Settings>());
  std::vector<RequestResult> fresh;
  for (RequestResult& r : ReadRequestResults(kind, node)) {
    if (shown.Has(playerId_, r)) continue;
    // A queued decision has no mark yet, so a snapshot that repeats it would add it twice without
    // this comparison.
    bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const RequestResult& q) {
      return q.kind == r.kind && q.amount == r.amount && q.time == r.time && q.accepted == r.accepted;
    });
    if (!queued) fresh.push_back(std::move(r));
  }
  if (fresh.empty()) return;
  queue_.insert(queue_.end(), fresh.begin(), fresh.end());
  // Deposits and withdrawals come from separate listeners, so the merged queue is sorted again.
  // Equal times keep their order of arrival, and a time that cannot be read gives 0 and goes
  // first.
  std::stable_sort(queue_.begin(), queue_.end(), [](const RequestResult& a, const RequestResult& b) {
    return RequestResultTimeOrder(a.time) < RequestResultTimeOrder(b.time);
  });
  if (!panel || !panel->activeSelf()) ShowNext();
}

void RequestResults::ShowNext() {
  if (queue_.empty()) return;
  RequestResult next = queue_.front();
  queue_.pop_front();
  // Shown now: remembered at once, so a restart while it is up does not bring it back.
  ShownResults(engine().Get<Settings>()).Add(playerId_, next);
  Log::Info(std::string("Showing the decision of a ") +
            (next.kind == RequestResult::Kind::Deposit ? "deposit" : "withdrawal") + " request");
  if (message) message->text = RequestResultMessage(next);
  if (panel) panel->SetActive(true);
}

void RequestResults::Dismiss() {
  // The panel is hidden first because ShowNext may open it again for the next message; the other
  // order would hide that message.
  if (panel) panel->SetActive(false);
  ShowNext();
}

}  // namespace khela
