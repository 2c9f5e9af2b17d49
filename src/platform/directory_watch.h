#pragma once
// Watching a directory for new names, and for saves of a few files in it,
// so that a file another program creates or an operator edits there is seen
// when it happens, not at the next look. A watch
// cannot see what other machines write to a network share or what a
// user-space file system changes behind the kernel's back: there the caller
// keeps looking once a second.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wait_object.h"
#include "platform/work_dir.h"

namespace zv {

#ifndef _WIN32
// Whether a watch on a file system of this type (statfs's f_type) sees every
// change: false for network and cluster file systems (NFS, SMB/CIFS, AFS,
// Ceph, 9p, ...) and for FUSE, through which both of these and bindfs come.
// (Windows asks whether the drive is a remote one.)
bool WatchSeesEveryChange(int64_t fileSystemType);
#endif

class DirectoryWatch {
 public:
  enum class State {
    Watching,
    SharedFileSystem,  // other writers' changes would not be seen
    Unavailable,       // the system refused a watch (limits, no support)
    Gone,              // the directory was deleted or its file system unmounted
  };
  struct News {
    bool named = false;     // a name with one of the prefixes appeared
    bool saved = false;     // one of the files was written, replaced, created or deleted
    bool overflow = false;  // changes were lost: look at everything again
    bool gone = false;      // the directory went away; the watch has ended
  };

  // Watches the directory for new names that begin with one of `prefixes`,
  // compared without regard to case, and for every save of the `files`
  // named (closed after a write, renamed into place or away, created,
  // deleted); wherever it is renamed to, it stays the directory watched.
  DirectoryWatch(const WorkDir& dir, std::vector<std::string> prefixes,
                 std::vector<std::string> files = {});
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  State state() const { return state_; }
  bool Watching() const { return state_ == State::Watching; }
  // Ready (readable, signalled) when something happened; NO_WAIT_OBJECT
  // unless watching.
  WaitObject Object() const;
  // Reads what happened since the last call, without blocking.
  News Collect();

 private:
  bool Matches(std::string_view name) const;
  bool IsWatchedFile(std::string_view name) const;
  std::vector<std::string> prefixes_;
  std::vector<std::string> files_;
  State state_ = State::Unavailable;
  WaitObject object_ = NO_WAIT_OBJECT;
};

}  // namespace zv
