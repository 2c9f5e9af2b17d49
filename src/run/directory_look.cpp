#include "run/directory_look.h"

#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/files.h"
#include "run/commands.h"
#include "run/start_up.h"
#include "run/timer_status.h"
#include "schedule/event_preview.h"
#include "schedule/next_event.h"
#include "semaphore/semaphores.h"
#include "text/file_names.h"

namespace zv {
namespace {

// Not the operator's file, but one that is there and cannot be read stops a
// run at its start all the same: taken by the start-up's own step.
void LookAtLastEvent(std::vector<NamedFinding>& found, const WorkDir& dir,
                     const FileReader& reader) {
  StartUpFiles look = StartUpFiles::ForCheck(dir, reader);
  const std::string name = dir.Shown(LAST_EVENT_FILE);
  if (std::optional<StartRefusal> refusal = look.TakeNext()) {
    const std::string why = refusal->cause ? refusal->cause->reason : "cannot be read";
    found.push_back({name, {0, 0, Severity::Error, "not a readable file (" + why + ")"}});
  } else if (const std::optional<std::string>& last = look.lastRecord();
             last && !last->empty() && !LastEventTime(last)) {
    // Read as no record at all: nothing counts as past.
    std::string_view text = *last;
    if (text.back() == '\n') text.remove_suffix(1);
    found.push_back({name,
                     {1, 0, Severity::Warning,
                      Joined({Quoted(text),
                              " is no event time; read as no record: missed forced events "
                              "will not be caught up"})}});
  }
}

// A timer waiting here keeps a run out until it ends; the working files of
// one that did not end cleanly are replaced by the next start. Neither is
// wrong with the files.
void LookAtTimer(std::vector<NamedFinding>& found, const WorkDir& dir, const FileReader& reader) {
  FileFailure failure;  // a lock file that cannot be looked at is LookAtAccess's error
  const std::optional<StatusReport> status = GatherStatus(dir, reader, &failure);
  if (!status) return;
  if (status->waiting) {
    std::string text = "a timer is waiting here: " + TimerInWords(*status);
    if (status->next) {
      PreviewedEvent shown;
      shown.event = *status->next;
      text += ", for " + ListLine(shown);
    }
    found.push_back(
        {dir.Shown(LOCK_FILE),
         {0, 0, Severity::Note, text + "; a run started now is refused until it ends"}});
    return;
  }
  for (const std::string& file : status->leftovers)
    found.push_back({dir.Shown(file), {0, 0, Severity::Note, LEFTOVER_TEXT}});
}

const char* KindText(NameKind kind) {
  switch (kind) {
    case NameKind::Directory: return "a directory";
    case NameKind::Fifo: return "a FIFO";
    case NameKind::DanglingLink: return "a symbolic link to nothing";
    case NameKind::Hidden: return "a hidden or system file";
    case NameKind::Other: return "no regular file";
    case NameKind::Regular: break;
  }
  return "a file";
}

// What another program left to end a wait, and what the timer makes of it.
void LookAtAbortNames(std::vector<NamedFinding>& found, const WorkDir& dir) {
  bool first = true;
  for (const AbortName& name : AbortSemaphoreNames(dir)) {
    const AbortSemaphore& semaphore = name.semaphore;
    std::string text;
    if (name.kind != NameKind::Regular) {
      text = Joined({KindText(name.kind), ", which the timer ignores: only a file ends a wait"});
    } else {
      const std::string code = std::to_string(semaphore.value);
      text = first ? "ends the next wait at once with exit code " + code
                   : "ends a wait with exit code " + code +
                         " once the ones before it by name are gone";
      if (semaphore.illegal) text += " (its extension starts with no number in 0..255)";
      first = false;
    }
    found.push_back({dir.Shown(semaphore.name), {0, 0, Severity::Note, text}});
  }
}

void LookAtZone(std::vector<NamedFinding>& found) {
  if (std::optional<std::string> problem = TimeZoneProblem())
    found.push_back({"TZ", {0, 0, Severity::Warning, *problem}});
  else
    found.push_back({"TZ", {0, 0, Severity::Note, "local time is taken in " + TimeZoneInUse()}});
}

}  // namespace

std::string DirectoryName(const WorkDir& dir) {
  return dir.shownName().empty() ? "." : dir.shownName();
}

// A run locks the directory and creates its working files in it: this
// user must be able to do both.
std::vector<NamedFinding> LookAtAccess(const WorkDir& dir) {
  std::vector<NamedFinding> found;
  if (std::optional<std::string> why = WhyDirectoryNotWritable(dir))
    found.push_back({DirectoryName(dir),
                     {0, 0, Severity::Error,
                      "this user may not create files in the directory (" + *why +
                          "): a run locks it and writes its working files there"}});
  FileFailure failure;
  if (ProbeLock(dir, LOCK_FILE, &failure) == LockProbe::Failed)
    found.push_back({dir.Shown(LOCK_FILE),
                     {0, 0, Severity::Error, "cannot be locked by this user: " + failure.reason}});
  return found;
}

std::vector<NamedFinding> LookAtWorkDirectory(const WorkDir& dir, const FileReader& reader) {
  std::vector<NamedFinding> found;
  LookAtLastEvent(found, dir, reader);
  for (NamedFinding& access : LookAtAccess(dir)) found.push_back(std::move(access));
  LookAtTimer(found, dir, reader);
  LookAtAbortNames(found, dir);
  LookAtZone(found);
  return found;
}

}  // namespace zv
