// The fast reader of "room.call" frames against the general path. Whatever frame the fast
// reader takes must be valid JSON that the general path reads as the same call: the same
// id, the same "ack", and a call text (view, method, arguments, their printed sizes and
// count) equal to the one the general path builds from the parsed frame, with arguments
// that decode as typed values of the wire. A frame the fast reader leaves alone is
// never a fault: the general path answers it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "platform/services/wire/rooms.h"
#include "server/rooms/call_frame.h"

using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<khela::rooms::CallFrame> fast = khela::rooms::ReadCallFrame(text);
  if (!fast) return 0;

  json frame = json::parse(text, nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(!frame.is_discarded(), "a frame the fast reader takes is valid JSON");
  FUZZ_CHECK(frame.is_object(), "a call frame is an object");
  FUZZ_CHECK(frame.value("op", json()) == khela::wire::room_op::kCall, "the frame's op is the call");
  const json& id = frame.at("id");
  FUZZ_CHECK(id.is_number_integer() && id.get<std::int64_t>() == fast->id, "the ids agree");
  const json ack = frame.value("ack", json(true));
  FUZZ_CHECK(ack.is_boolean() && ack.get<bool>() == fast->ack, "the acks agree");
  for (auto it = frame.begin(); it != frame.end(); ++it)
    FUZZ_CHECK(it.key() == "op" || it.key() == "id" || it.key() == "ack" || it.key() == "view" ||
                   it.key() == "method" || it.key() == "args",
               "the fast reader takes no other member");

  // The call as the general path builds it from the parsed members.
  const json& view = frame.at("view");
  const json& method = frame.at("method");
  const json& args = frame.at("args");
  const bool typed = view.is_number_integer() && view.get<std::int64_t>() >= 0 &&
                     view.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max() &&
                     method.is_string() && !method.get_ref<const std::string&>().empty() &&
                     (args.is_null() || args.is_array());
  const khela::rooms::CallText& call = fast->call;
  FUZZ_CHECK(typed && call.typed, "both paths find the call typed");
  FUZZ_CHECK(call.view == view.get<std::int64_t>(), "the views agree");
  FUZZ_CHECK(call.methodBytes == method.get_ref<const std::string&>().size(), "the method sizes agree");
  FUZZ_CHECK(call.methodJson == method.dump(), "the method prints the same");
  const std::string argsJson = args.dump();
  FUZZ_CHECK(call.argsBytes == argsJson.size(), "the argument sizes agree");
  FUZZ_CHECK(call.argsJson == (args.is_null() ? std::string("[]") : argsJson), "the arguments print the same");
  FUZZ_CHECK(call.argCount == args.size(), "the argument counts agree");
  FUZZ_CHECK(call.decodes == khela::wire::DecodeArgs(args).has_value(), "both paths find the arguments typed");
  return 0;
}
