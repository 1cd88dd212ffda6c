#pragma once
// The socket front's event loops: one io_context per I/O thread, each run by that
// thread alone. A connection lives on one loop for its whole life (its socket, its
// timers and every handler of its session), so its handlers need no strand and no
// lock between them; work for it from any other thread is posted to its loop.
//
// The acceptor sits on the first loop and places each new connection on the loop
// with the fewest open connections (ties go round robin), so long-lived WebSocket
// sessions spread evenly even when short HTTP requests come and go between them.
#include <boost/asio.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace khela {

class IoContexts {
 public:
  using Executor = boost::asio::io_context::executor_type;

  // `threads` loops (at least one).
  explicit IoContexts(int threads);
  // Abandons what is still queued on every loop before any loop goes: a handler on
  // one loop may hold a session whose socket belongs to another.
  ~IoContexts();
  IoContexts(const IoContexts&) = delete;
  IoContexts& operator=(const IoContexts&) = delete;

  std::size_t size() const { return loops_.size(); }
  // The first loop: the acceptor, the signals and the core's ticker live there
  // (connections too).
  boost::asio::io_context& first() { return loops_.front()->context; }
  boost::asio::io_context& at(std::size_t i) { return loops_[i]->context; }

  // The loop for the next connection: the one with the fewest open connections.
  std::size_t Pick();
  // Counts one open connection on loop `i` until the returned hold is dropped (the
  // sessions of the connection keep it).
  std::shared_ptr<void> Hold(std::size_t i);
  // Open connections on loop `i` (as counted by the holds).
  std::size_t Load(std::size_t i) const { return counts_->at(i).load(std::memory_order_relaxed); }

  // Runs every loop, the first on the calling thread, and returns once all ended.
  void Run();
  // Thread-safe: every loop returns from Run as soon as its current handler is done.
  void StopAll();

 private:
  // An io_context whose services can be shut down before it is destroyed.
  struct Loop {
    // Concurrency hint 1: only this loop's thread runs its handlers (other threads
    // only post to it), so the scheduler skips what sharing between runners costs.
    Loop() : context(1), work(context.get_executor()) {}
    struct Context : boost::asio::io_context {
      using boost::asio::io_context::io_context;
      void ShutdownServices() { shutdown(); }
    } context;
    std::optional<boost::asio::executor_work_guard<Executor>> work;  // runs until StopAll
  };

  std::shared_ptr<std::vector<std::atomic<std::size_t>>> counts_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace khela
