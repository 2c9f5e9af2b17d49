#pragma once
// Saves of the operator's two files, ZVTIMER.INI and ZVTIMER.CFG, noticed
// while the timer waits. Each look compares the files' stamps (identity,
// size, times) with the ones seen last, so that a wake-up for anything else,
// the timer's own writes included, is no edit. A save is taken once the
// files have been quiet for a second, or ten seconds after the first save
// seen, so that an editor's several steps (a delete and a create, a write
// and a rename) make one change.
#include <cstdint>
#include <optional>

#include "platform/file_stamp.h"
#include "platform/work_dir.h"

namespace zv {

struct TimerRun;

inline constexpr int64_t EDIT_QUIET_NS = 1000000000;
inline constexpr int64_t EDIT_LONGEST_NS = 10 * EDIT_QUIET_NS;

// Which of the two files a taken change saved anew, and when its first save
// was seen.
struct EditsTaken {
  bool settings = false;
  bool schedule = false;
  int64_t firstSeenNs = 0;
};

class EditWatch {
 public:
  // Looks at both files as they are: what the run's plan is made from.
  // Taken before they are read, so that a save while they are read is seen
  // afterwards.
  void Start(const WorkDir& dir);
  // A look at the wall-clock moment `nowNs`: the change taken now, when the
  // files saved since the last change taken have been quiet long enough and
  // differ from what they were then.
  std::optional<EditsTaken> Look(const WorkDir& dir, int64_t nowNs);
  // When a look must come to take a change seen; nothing while none is
  // pending.
  std::optional<int64_t> TakeAtNs() const;
  // Whether a save could go unseen by a watch of the working directory: one
  // of the files is a symbolic link, whose target may be saved elsewhere.
  bool NeedsSteadyLooks() const;

 private:
  enum { SETTINGS, SCHEDULE, FILES };
  FileStamp taken_[FILES];  // as of the last change taken (or the start)
  FileStamp seen_[FILES];   // as of the last look
  std::optional<int64_t> firstSeenNs_;
  int64_t lastSeenNs_ = 0;
};

// The step of the run loop that looks for saves of the files and, once one
// is taken, says that it applies at the next start, or with --reload
// (RunEnv::reload) reads the files again and plans anew. true when the run
// took up a new plan.
bool NoticeEdits(TimerRun& run);

}  // namespace zv
