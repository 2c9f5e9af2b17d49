#pragma once
// What --check sees in the working directory beside the settings and the
// schedule: whether this user's run could start there (the last-event
// record readable, the directory writable, the lock file lockable), and
// what is there worth knowing though nothing is wrong with the files (a
// timer waiting there, a file left by one that did not end cleanly, an
// abort semaphore, the zone local times are taken in). It looks without creating or changing
// anything, and without waking a waiting timer: the files are only read or
// looked at, the lock is probed as --status probes it.
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "platform/work_dir.h"
#include "text/diagnostic.h"

namespace zv {

// A finding about one name: a file of the directory, the directory itself
// (by its shown name, "." for the current one) or "TZ".
struct NamedFinding {
  std::string name;
  Diagnostic finding;
};

std::vector<NamedFinding> LookAtWorkDirectory(const WorkDir& dir, const FileReader& reader);

// Of that look, only what would stop this user's run from locking the
// directory and writing its working files there: errors, each naming the
// directory or the lock file.
std::vector<NamedFinding> LookAtAccess(const WorkDir& dir);

// The directory as findings about it name it.
std::string DirectoryName(const WorkDir& dir);

}  // namespace zv
