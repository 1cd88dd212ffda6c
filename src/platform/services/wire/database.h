#pragma once
// The tree's ops as the client and khela-server share them: their names, the members of
// their args and answers, and the two events a listener hears.
namespace khela::wire::database {

// --- ops ---
inline constexpr const char* kGetOp = "db.get";                  // {path}: {path, key, exists, value}
inline constexpr const char* kSetOp = "db.set";                  // {path, value}
inline constexpr const char* kSetRawOp = "db.setRaw";            // {path, json}: the value as JSON text
inline constexpr const char* kUpdateOp = "db.update";            // {path, values}: children to replace
inline constexpr const char* kRemoveOp = "db.remove";            // {path}
inline constexpr const char* kListenOp = "db.listen";            // {path, events?}: {listener, children?}
inline constexpr const char* kUnlistenOp = "db.unlisten";        // {listener}
inline constexpr const char* kTransactionOp = "db.transaction";  // {ops: [{path, expect, value}]}: {committed, values}

// --- events ---
inline constexpr const char* kValueEvent = "db.value";  // {listener, path, key, exists, value}
inline constexpr const char* kChildEvent = "db.child";  // {listener, type, key, value}

// --- members ---
inline constexpr const char* kPath = "path";
inline constexpr const char* kKey = "key";
inline constexpr const char* kExists = "exists";
inline constexpr const char* kValue = "value";
inline constexpr const char* kValues = "values";
inline constexpr const char* kJson = "json";
inline constexpr const char* kListener = "listener";
inline constexpr const char* kEvents = "events";      // what a listener hears: kValueEvents or kChildEvents
inline constexpr const char* kChildren = "children";  // the children a child listener hears first
inline constexpr const char* kOps = "ops";
inline constexpr const char* kExpect = "expect";
inline constexpr const char* kCommitted = "committed";
inline constexpr const char* kType = "type";  // a child event's: kAdded, kChanged or kRemoved

inline constexpr const char* kValueEvents = "value";
inline constexpr const char* kChildEvents = "child";
inline constexpr const char* kAdded = "added";
inline constexpr const char* kChanged = "changed";
inline constexpr const char* kRemoved = "removed";

}  // namespace khela::wire::database
