#include "run/timer_status.h"

#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/file_stamp.h"
#include "platform/processes.h"
#include "schedule/event_line.h"
#include "schedule/next_event.h"
#include "semaphore/semaphores.h"
#include "text/file_names.h"

namespace zv {
namespace {

// Held, Free or Failed for the directory, by the lock file's lock and the
// directory's own: a timer holds both, or the lock file's alone where the
// file system locks no directory. A lock file that cannot be looked at
// leaves it to the directory's lock, when there is one.
LockProbe ProbeTimerLocks(const WorkDir& dir, FileFailure* failure) {
  const LockProbe file = ProbeLock(dir, LOCK_FILE, failure);
  FileFailure directoryFailure;  // the lock file's failure is the one to name
  const LockProbe directory = ProbeLock(dir, ".", &directoryFailure);
  if (file == LockProbe::Held || directory == LockProbe::Held) return LockProbe::Held;
  if (file == LockProbe::Failed && directory == LockProbe::Failed) return LockProbe::Failed;
  return LockProbe::Free;
}

// What the directory shows of a timer at one moment: its locks, and what
// the lock record says. Locks can stay local to the path they were taken
// through (a FUSE view, a share), so a record that names a live timer on
// this host tells that one waits, whatever the locks seen here say.
struct TimerLook {
  LockProbe probe = LockProbe::Free;
  std::optional<LockRecord> record;
  bool live = false;  // the record names a process that runs on this host
  bool Waiting() const { return probe == LockProbe::Held || live; }
};

TimerLook LookForTimer(const WorkDir& dir, const ProcessIdentity& here, FileFailure* failure) {
  TimerLook look;
  look.probe = ProbeTimerLocks(dir, failure);
  FileFailure unread;  // a record that cannot be read is taken as none
  if (std::optional<std::string> text = ReadFreshly(dir, LOCK_FILE, LOCK_RECORD_SIZE, &unread))
    look.record = ParseLockRecord(*text);
  look.live = look.record && NamesLiveProcess(*look.record, here);
  return look;
}

// The host a record names when it is another than this one, whose process
// this host cannot look at; empty for this host's.
std::string OtherHost(const LockRecord& record, const ProcessIdentity& here) {
  if (record.host.empty() || record.host == RecordOf(here, 0).host) return "";
  return record.host;
}

// The working files a timer that did not end cleanly leaves behind.
std::vector<std::string> Leftovers(const WorkDir& dir) {
  std::vector<std::string> names;
  for (const char* name : {WAIT_SEMAPHORE_FILE, EVENT_LIST_FILE, NEXT_EVENT_FILE})
    if (NameExists(dir, name)) names.emplace_back(name);
  return names;
}

// The operator's files saved after the timer read them to choose its event
// (a save changes a file's change time, whichever way it is made): the
// event it waits for does not show them. A file removed is saved too.
std::vector<std::string> SavedSinceRead(const WorkDir& dir) {
  const FileStamp plan = StampFile(dir, NEXT_EVENT_FILE);
  if (!plan.exists) return {};
  std::vector<std::string> saved;
  for (const char* file : {SETTINGS_FILE, SCHEDULE_FILE}) {
    const FileStamp stamp = StampFile(dir, file);
    if (!stamp.exists || stamp.changedNs > plan.modifiedNs) saved.emplace_back(file);
  }
  return saved;
}

}  // namespace

std::string DateAndTime(int64_t value) {
  DosDateTime t = ClockValueToLocal(value);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::optional<StatusReport> GatherStatus(const WorkDir& dir, const FileReader& reader,
                                         FileFailure* failure) {
  const ProcessIdentity here = OwnProcess();
  const TimerLook look = LookForTimer(dir, here, failure);
  if (look.probe == LockProbe::Failed && !look.live) return std::nullopt;
  // What the files say counts only while the same timer holds the
  // directory from before they are read until after.
  StatusReport status;
  std::optional<std::string> next;
  if (look.Waiting()) {
    FileFailure unread;  // an event not chosen yet is no failure to tell
    next = ReadNextEventRecord(dir, reader, &unread);
    const TimerLook after = LookForTimer(dir, here, &unread);
    status.waiting = (look.probe == LockProbe::Held && after.probe == LockProbe::Held) ||
                     (look.live && after.live && after.record->pid == look.record->pid);
  }
  const std::optional<LockRecord>& record = look.record;
  if (record) status.host = OtherHost(*record, here);
  // A record that names no live timer while the locks are held is an
  // earlier timer's, which the waiting one could not replace (a lock file of
  // another user's, or one with more than one link): it names none.
  if (record && (!status.waiting || look.live || !status.host.empty())) {
    status.pid = record->pid;
    status.since = record->since;
  } else {
    status.host.clear();
  }
  if (status.waiting && next) status.next = ParseEventLine(*next);
  if (!status.waiting) {
    status.leftovers = Leftovers(dir);
    status.staleLock = record && status.host.empty();
  }
  if (status.waiting && next) status.changed = SavedSinceRead(dir);
  return status;
}

std::string TimerInWords(const StatusReport& status) {
  if (!status.pid) return "its process id is not recorded";
  std::string text = "process " + std::to_string(*status.pid);
  if (!status.host.empty()) text += " on host " + status.host;
  if (status.since) text += ", since " + DateAndTime(*status.since);
  return text;
}

std::optional<std::string> AnotherTimerWaiting(const WorkDir& dir, const FileReader& reader) {
  FileFailure failure;
  const std::optional<StatusReport> status = GatherStatus(dir, reader, &failure);
  if (!status || !status->waiting) return std::nullopt;
  const std::string timer = TimerInWords(*status);
  return "another timer is waiting in this directory" +
         (status->pid ? ": " + timer : " (" + timer + ")");
}

std::string WhyAnotherTimer(const WorkDir& dir, const FileReader& reader) {
  // The other timer may have ended since it kept this one out.
  return AnotherTimerWaiting(dir, reader)
      .value_or("another timer held this directory; zvtimer --status tells whether it waits");
}

}  // namespace zv
