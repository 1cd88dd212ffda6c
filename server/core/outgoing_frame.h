#pragma once
// A frame on its way to one connection. An event that many listeners get (a change
// of a node that thousands of them watch) is encoded once: every copy shares `body`
// and only `head`, the part that differs per listener, is its own. The text sent is
// `head` followed by `*body`.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace khela {

struct OutgoingFrame {
  std::string head;
  std::shared_ptr<const std::string> body;  // null: the frame is `head` alone

  std::size_t size() const { return head.size() + (body ? body->size() : 0); }
  std::string Text() const { return body ? head + *body : head; }
};

// Receives every frame for one connection (responses and events), in order.
using FramePushFn = std::function<void(OutgoingFrame frame)>;

}  // namespace khela
