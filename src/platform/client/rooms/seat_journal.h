#pragma once
// SeatJournal: what this device got in a match room, kept in its data folder so that
// the app killed and started again can take its held seat back and rebuild the match.
// The first line is the room's "room.joined" event, each further line a call the room
// sent it, in the order it came. A line is written before the call is handed to the
// game, and a write reaches the system at once (a killed process loses none of it).
// The file holds player ids and names, as the save store does; it is the device's own
// (mode 0600).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela {

class SeatJournal {
 public:
  // `path` empty: keeps nothing.
  explicit SeatJournal(std::string path);

  struct Kept {
    nlohmann::json joined;             // the room as this device entered it
    std::vector<nlohmann::json> calls; // what it got since, in order
    double secondsSinceWritten = 0;    // since the last line (the latest the link could have been up)
  };

  // A new match room: the journal holds only its joined event.
  void Start(const nlohmann::json& joined);
  // One more call of the room (nothing without a started journal).
  void Add(const nlohmann::json& call);
  // The match is over for this device (left, given up): nothing is kept.
  void Clear();
  bool active() const { return active_; }
  // What a previous run kept, when it kept a room; a damaged last line (the process
  // killed while writing it) is left out.
  std::optional<Kept> Load() const;
  // Takes up the kept journal again: further calls are added to it.
  void Continue();

 private:
  void Write(const nlohmann::json& line, bool truncate);

  std::string path_;
  bool active_ = false;
};

}  // namespace khela
