#pragma once
// The names of every file the timer reads or writes, in one place. All but
// the log live in the working directory; the log lives in the configured
// log directory.
namespace zv {

inline constexpr const char* SETTINGS_FILE = "ZVTIMER.INI";
inline constexpr const char* SCHEDULE_FILE = "ZVTIMER.CFG";
inline constexpr const char* EVENT_LIST_FILE = "EVENTS.TMP";
inline constexpr const char* NEXT_EVENT_FILE = "NEXTEVEN.DAT";
inline constexpr const char* LAST_EVENT_FILE = "LASTEVEN.DAT";
inline constexpr const char* WAIT_SEMAPHORE_FILE = "ZVWAIT.SEM";
// Another program creates ZVABORT.<n> to end the wait with errorlevel n.
inline constexpr const char* ABORT_SEMAPHORE_PATTERN = "ZVABORT.*";
// What every name the pattern matches begins with (a watch looks for it).
inline constexpr const char* ABORT_SEMAPHORE_PREFIX = "ZVABORT";
inline constexpr const char* LOG_FILE_NAME = "ZVTIMER.LOG";
// Held locked while a timer runs, so that a second timer in the directory
// is refused; it stays behind when the run ends.
inline constexpr const char* LOCK_FILE = "ZVTIMER.LCK";

}  // namespace zv
