#pragma once
// The due check of the run loop: whether the time of the event the run
// waits for has come, and when it has, its record in LASTEVEN.DAT.
#include <cstdint>
#include <optional>

#include "schedule/event_line.h"

namespace zv {

class FileReader;
class WorkDir;
struct FileFailure;

// Due when the clock reading has reached the event time, not one second
// later.
bool IsEventDue(const Event& event, int64_t now);

// The seconds until the event, 0 once due. A waiting timer's record is read
// from a file, so its time may be any number: the difference saturates
// instead of overflowing.
int64_t SecondsLeft(const Event& event, int64_t now);

enum class DueStatus {
  NotDue,
  Due,           // LASTEVEN.DAT holds the event's line; end with the errorlevel
  RecordFailed,  // due, but LASTEVEN.DAT could not be written
};
struct DueResult {
  DueStatus status = DueStatus::NotDue;
  int16_t errorlevel = 0;  // the event's, when due
};
// The check of the kept next event against the clock value `now`; `failure`
// says why when the record failed.
DueResult CheckEventDue(const WorkDir& dir, const Event& event, int64_t now, FileFailure* failure);

// LASTEVEN.DAT as the operator is shown it.
struct LastEventRecord {
  // Nothing when there is no record or its line lacks a numeric event time,
  // an errorlevel token, a flag or a subject: zeros and blanks shown as if
  // they were an event would mislead. The errorlevel is not shown, so any
  // token will do, as the schedule allows.
  std::optional<Event> event;
  // There but not readable, which is not the same as none: a missed forced
  // event may hang on it.
  bool unreadable = false;
};
// LASTEVEN.DAT read through `reader`.
LastEventRecord ReadLastEvent(const WorkDir& dir, const FileReader& reader);

}  // namespace zv
