#pragma once
// The change bus on NATS: every node publishes the paths of its commits on one
// subject and hears every other node's (the link asks the NATS server not to echo
// its own messages back). Messages hold paths only, JSON {"paths":["a/b",...]},
// split so that none exceeds kMaxMessageBytes. Ended sessions go on a subject of
// their own, JSON {"token_hash":"..."} or {"player":"..."}.
//
// NATS drops messages when one of its servers dies or a link breaks, so after the
// link comes back a node (1) reads every watched node again once and (2) publishes
// the root path, which makes every other node do the same: what this node sent
// just before the break may never have reached them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/bus/change_bus.h"

namespace khela {

class NatsChangeBus : public ChangeBus {
 public:
  static constexpr std::size_t kMaxMessageBytes = 64 * 1024;
  static constexpr const char* kSubject = "khela.changed";
  static constexpr const char* kSessionsSubject = "khela.sessions";

  // `servers`: one nats:// address or several separated by commas (a NATS cluster).
  // The link is made in the background and remade whenever it breaks, so a node
  // starts while NATS is down. Throws std::runtime_error for an address libnats refuses.
  explicit NatsChangeBus(const std::string& servers);
  ~NatsChangeBus() override;

  void Start(OnRemote on_remote, OnMissed on_missed, OnEnded on_ended) override;
  void Publish(const std::vector<DbPath>& paths) override;
  void PublishEnded(const SessionEnd& end) override;
  void Stop() override;

  // The messages that carry `paths` (each at most kMaxMessageBytes unless one path is longer).
  static std::vector<std::string> Encode(const std::vector<DbPath>& paths);
  // The paths of one message; false for a message that is not one (nothing is kept).
  static bool Decode(std::string_view message, std::vector<DbPath>& paths);
  static std::string EncodeEnded(const SessionEnd& end);
  // False for a message that is not one (a key that is empty or longer than 256 bytes).
  static bool DecodeEnded(std::string_view message, SessionEnd& end);

  // The link and the handlers, as libnats's callbacks reach them.
  struct Link;

 private:
  std::unique_ptr<Link> link_;
};

}  // namespace khela
