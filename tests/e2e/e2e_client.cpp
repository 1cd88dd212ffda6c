// A small client program for the end-to-end test: it speaks to a real khela-server
// over WebSocket through the game's own client code (ServiceConnection), keeping its
// sign-in in DATADIR like the app does.
//
//   e2e_client free-port
//   e2e_client signup URL DATADIR EMAIL PASSWORD NAME     -> "PLAYER <id>"
//   e2e_client set URL DATADIR RELPATH JSON               -> "ACK" (RELPATH below users/<id>)
//   e2e_client writes URL DATADIR COUNT                   -> "ACK <k>" per acknowledged write
//   e2e_client check-acks URL DATADIR ACKFILE             -> "OK <n>" or "MISSING <k>"
//   e2e_client upload URL DATADIR FILE CONTENT-TYPE       -> "URL <download address>"
//   e2e_client signin URL DATADIR EMAIL PASSWORD          -> "PLAYER <id>"
//   e2e_client link URL                                   -> "OPEN" or "CLOSED <why>" (one bare link)
//   e2e_client signout URL DATADIR                        -> "SIGNED OUT" once the server has ended the session
//   e2e_client listen URL DATADIR RELPATH SECONDS         -> "VALUE <json>" per value heard, for SECONDS
//   e2e_client children URL DATADIR RELPATH SECONDS       -> "ADDED|CHANGED|REMOVED <key> <json>" per child event
//
// URL may be wss://; KHELA_E2E_CA names the certificates to trust instead of the
// system's store.
//
// Every wait is bounded (exit code 3 when a step takes longer than its limit).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/dispatcher.h"
#include "platform/log/log.h"

using namespace khela;
using nlohmann::json;

namespace {

Dispatcher mainThread;

// Runs the main-thread queue until the task completes or `seconds` pass.
template <typename T>
bool Wait(const Task<T>& t, double seconds = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!t.IsCompleted()) {
    mainThread.Drain();
    if (t.IsCompleted()) break;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // frame pacing of this tool
  }
  return true;
}

template <typename T>
void Must(const Task<T>& t, const char* what) {
  if (!Wait(t)) {
    std::cerr << what << ": no answer in time\n";
    std::exit(3);
  }
  if (t.IsFaulted()) {
    std::cerr << what << " failed: " << t.error().code << " " << t.error().message << "\n";
    std::exit(1);
  }
}

WebSocketOptions LinkOptions() {
  WebSocketOptions link;
  if (const char* ca = std::getenv("KHELA_E2E_CA")) link.trust.caFile = ca;
  return link;
}

std::unique_ptr<ServiceConnection> Open(const std::string& url, const std::string& dataDir) {
  ServiceConnectionOptions o;
  o.dataDir = dataDir;
  auto c = std::make_unique<ServiceConnection>(
      mainThread, [url, link = LinkOptions()] { return MakeWebSocketTransport(url, link); }, o);
  auto check = c->CheckDependencies();
  Must(check, "dependency check");
  if (check.Result() != DependencyStatus::Available) {
    std::cerr << "dependency check: " << ToString(check.Result()) << "\n";
    std::exit(1);
  }
  return c;
}

std::string Me(ServiceConnection& c) {
  if (!c.CurrentUser()) {
    std::cerr << "not signed in\n";
    std::exit(1);
  }
  return c.CurrentUser()->userId;
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::cout << ntohs(a.sin_port) << std::endl;
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Log::SetStderr(false);
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "free-port") return FreePort();
  if (cmd == "link" && argc == 3) {
    // One bare link, reported as it opens or closes (a refused address never opens).
    std::mutex mu;
    std::condition_variable cv;
    std::string outcome;
    auto t = MakeWebSocketTransport(argv[2], LinkOptions());
    t->Start([](std::string) {},
             [&](LinkState state, const Error& why) {
               std::lock_guard lock(mu);
               if (outcome.empty()) outcome = state == LinkState::Open ? "OPEN" : "CLOSED " + why.message;
               cv.notify_all();
             });
    std::unique_lock lock(mu);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return !outcome.empty(); })) return 3;
    std::cout << outcome << std::endl;
    return outcome == "OPEN" ? 0 : 1;
  }
  if (argc < 4) {
    std::cerr << "usage: e2e_client free-port | signup|set|writes|check-acks URL DATADIR ...\n";
    return 2;
  }
  const std::string url = argv[2], dataDir = argv[3];

  if (cmd == "signup" && argc == 7) {
    auto c = Open(url, dataDir);
    auto up = c->CreateUserWithEmail(argv[4], argv[5]);
    Must(up, "sign-up");
    Must(c->SetDisplayName(argv[6]), "display name");
    const std::string id = up.Result().userId;
    json record = {{"Name", argv[6]}, {"Gmail", argv[4]}, {"PhoneNumber", "01700000000"}, {"CoinData", "50"}};
    Must(c->RootReference().Child("users").Child(id).SetRawJsonValue(record.dump()), "player record");
    std::cout << "PLAYER " << id << std::endl;
    return 0;
  }
  if (cmd == "signin" && argc == 6) {
    auto c = Open(url, dataDir);
    auto in = c->SignInWithEmail(argv[4], argv[5]);
    Must(in, "sign-in");
    std::cout << "PLAYER " << in.Result().userId << std::endl;
    return 0;
  }
  if (cmd == "set" && argc == 6) {
    auto c = Open(url, dataDir);
    json value = json::parse(argv[5]);
    Must(c->RootReference().Child("users").Child(Me(*c)).Child(argv[4]).SetValue(value), "set");
    std::cout << "ACK" << std::endl;
    return 0;
  }
  if (cmd == "writes" && argc == 5) {
    auto c = Open(url, dataDir);
    const int count = std::stoi(argv[4]);
    DatabaseReference writes = c->RootReference().Child("users").Child(Me(*c)).Child("Writes");
    int acked = 0;
    for (int k = 1; k <= count; ++k) {
      auto t = writes.Child(std::to_string(k)).SetValue(k);
      if (!Wait(t)) return 3;
      if (t.IsFaulted()) {
        // The server went away: what was acknowledged is on record above.
        std::cout << "STOP " << t.error().code << std::endl;
        return acked > 0 ? 0 : 1;
      }
      ++acked;
      std::cout << "ACK " << k << std::endl;
    }
    return 0;
  }
  if (cmd == "signout" && argc == 4) {
    auto c = Open(url, dataDir);
    Me(*c);
    c->SignOut();
    // The link answers in order: once a later request is answered, the sign-out was handled.
    auto after = c->RootReference().Child("users").GetValue();
    if (!Wait(after)) return 3;
    std::cout << "SIGNED OUT" << std::endl;
    return 0;
  }
  if ((cmd == "listen" || cmd == "children") && argc == 6) {
    auto c = Open(url, dataDir);
    DatabaseReference at = c->RootReference().Child("users").Child(Me(*c)).Child(argv[4]);
    bool failed = false;
    auto on_error = [&failed](const Error& e) {
      std::cout << "ERROR " << e.code << std::endl;
      failed = true;
    };
    if (cmd == "listen")
      at.AddValueListener([](const DataSnapshot& s) { std::cout << "VALUE " << s.Value().dump() << std::endl; },
                          on_error);
    else
      at.AddChildListener(
          [](ChildEvent e, const DataSnapshot& s) {
            const char* kind = e == ChildEvent::Added ? "ADDED" : e == ChildEvent::Changed ? "CHANGED" : "REMOVED";
            std::cout << kind << " " << s.Key() << " " << s.Value().dump() << std::endl;
          },
          on_error);
    // Heard values are printed as they come, until the time is up or the link fails.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::stod(argv[5]));
    while (!failed && std::chrono::steady_clock::now() < end) {
      mainThread.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // frame pacing of this tool
    }
    return failed ? 1 : 0;
  }
  if (cmd == "check-acks" && argc == 5) {
    auto c = Open(url, dataDir);
    auto t = c->RootReference().Child("users").Child(Me(*c)).Child("Writes").GetValue();
    Must(t, "read");
    std::ifstream in(argv[4]);
    std::string word;
    int k = 0, n = 0;
    while (in >> word) {
      if (word != "ACK" || !(in >> k)) continue;
      const DataSnapshot s = t.Result().Child(std::to_string(k));
      if (!s.Exists() || s.Value() != k) {
        std::cout << "MISSING " << k << std::endl;
        return 1;
      }
      ++n;
    }
    std::cout << "OK " << n << std::endl;
    return n > 0 ? 0 : 1;
  }
  if (cmd == "upload" && argc == 6) {
    auto c = Open(url, dataDir);
    std::ifstream in(argv[4], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = Me(*c) + "/ProfilePic.png";
    Must(c->Upload(path, bytes, argv[5]), "upload");
    auto address = c->GetDownloadUrl(path);
    Must(address, "download address");
    std::cout << "URL " << address.Result() << std::endl;
    return 0;
  }
  std::cerr << "unknown command or wrong arguments: " << cmd << "\n";
  return 2;
}
