#pragma once
// Values in a script: "${NAME}" anywhere in a script's text is replaced before the
// script is read, so one script runs on any machine and again and again:
//   ${KHELA_DATA}  the data root scripts/run uses (its server's outbox is under
//                  server/outbox): the environment's KHELA_DATA, else the per-user root
//   ${KHELA_RUN}   eight digits new to each run (a fresh e-mail address or phone
//                  number for a sign-up: "017${KHELA_RUN}")
//   ${HOME} and any other variable of the environment
// Each value is written as JSON string text (quotes and backslashes escaped), so a
// value can never change a step's shape. A name (letters, digits, underscores) with no
// value fails the load, naming the line; comment lines stay as written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace khela {

using ScriptValueLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The lookup of a real run: the environment, with the two defaults above.
ScriptValueLookup RunScriptValues();

// The text with every ${NAME} replaced; nullopt, with `error` ("line 3: ${X} has no
// value"), when a name has none or a "${" is not closed.
std::optional<std::string> ExpandScriptValues(std::string_view text, const ScriptValueLookup& lookup,
                                              std::string& error);

}  // namespace khela
