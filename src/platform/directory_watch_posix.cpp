// Linux: inotify for the names, statfs for whether it can see them all.
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/directory_watch.h"

namespace zv {

namespace {

// f_type values (linux/magic.h and the file systems' own sources). Spelled
// out: not every C library's headers name them all.
constexpr int64_t SHARED_TYPES[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x564C,      // NCP (NetWare)
    0x65735546,  // FUSE (sshfs, bindfs, rclone, virtiofs, ...)
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x6B414653,  // AFS
    0x00C36400,  // Ceph
    0x01021997,  // 9p (v9fs)
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x786F4256,  // VirtualBox shared folders
    0x19830326,  // OrangeFS
};

// What a save of a file is made of, whichever way an editor or a shell
// saves it: a rename into place or away, a rewrite or an append (the close
// after the write), a delete and a create. A write alone is not asked for:
// a large file would wake the watch at every block.
constexpr uint32_t SAVES = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool WatchSeesEveryChange(int64_t fileSystemType) {
  // f_type is signed on some systems: compare its low 32 bits.
  const int64_t type = fileSystemType & 0xFFFFFFFF;
  for (int64_t shared : SHARED_TYPES)
    if (type == shared) return false;
  return true;
}

DirectoryWatch::DirectoryWatch(const WorkDir& dir, std::vector<std::string> prefixes,
                               std::vector<std::string> files)
    : prefixes_(std::move(prefixes)), files_(std::move(files)) {
  struct statfs fs {};
  if (::fstatfs(dir.fd(), &fs) == 0 && !WatchSeesEveryChange(fs.f_type)) {
    state_ = State::SharedFileSystem;
    return;
  }
  object_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (object_ < 0) return;
  // New names: created, linked or moved in. The directory itself going
  // away ends the watch (IN_IGNORED follows). inotify takes no descriptor:
  // the watch is set through the descriptor's name in /proc, which is the
  // directory itself wherever it has been moved to. Without /proc there is
  // no watch, and the caller looks once a second. Saves of the files are
  // asked for only when there are files: a write closed anywhere in the
  // directory then wakes the watch, to be passed over unless it is theirs.
  uint32_t mask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
  if (!files_.empty()) mask |= SAVES;
  const int watch = ::inotify_add_watch(object_, dir.SelfPath().c_str(), mask);
  if (watch < 0) {
    ::close(object_);
    object_ = NO_WAIT_OBJECT;
    return;
  }
  state_ = State::Watching;
}

DirectoryWatch::~DirectoryWatch() {
  if (object_ >= 0) ::close(object_);
}

WaitObject DirectoryWatch::Object() const { return state_ == State::Watching ? object_ : -1; }

bool DirectoryWatch::IsWatchedFile(std::string_view name) const {
  for (const std::string& file : files_)
    if (name == file) return true;
  return false;
}

bool DirectoryWatch::Matches(std::string_view name) const {
  for (const std::string& prefix : prefixes_) {
    if (name.size() < prefix.size()) continue;
    size_t i = 0;
    while (i < prefix.size() && Upper(name[i]) == Upper(prefix[i])) ++i;
    if (i == prefix.size()) return true;
  }
  return false;
}

DirectoryWatch::News DirectoryWatch::Collect() {
  News news;
  if (state_ != State::Watching) return news;
  // Aligned for the event records the kernel writes into it.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(object_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(n);) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += sizeof event + event.len;
      if (event.mask & IN_Q_OVERFLOW) news.overflow = true;
      if (event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) news.gone = true;
      if (event.len == 0) continue;
      const std::string_view entry(name, ::strnlen(name, event.len));
      if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && Matches(entry)) news.named = true;
      if ((event.mask & SAVES) && IsWatchedFile(entry)) news.saved = true;
    }
  }
  if (news.gone) {
    ::close(object_);
    object_ = NO_WAIT_OBJECT;
    state_ = State::Gone;
  }
  return news;
}

}  // namespace zv
