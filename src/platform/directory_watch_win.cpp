// Windows: a change notification on the directory's file names, and on its
// files' writes when saves are watched. It says that something changed, not
// what, so every change is news of both kinds; a remote drive is not watched
// (other machines' writes may not be told).
#include <string>
#include <vector>

#include "platform/directory_watch.h"
#include "platform/windows.h"

namespace zv {

namespace {

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return L".";
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

bool OnRemoteDrive(const std::wstring& path) {
  std::vector<wchar_t> full(MAX_PATH + 1);
  DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return false;
  std::vector<wchar_t> root(full.size());
  if (!GetVolumePathNameW(full.data(), root.data(), static_cast<DWORD>(root.size()))) return false;
  return GetDriveTypeW(root.data()) == DRIVE_REMOTE;
}

}  // namespace

DirectoryWatch::DirectoryWatch(const WorkDir& dir, std::vector<std::string> prefixes,
                               std::vector<std::string> files)
    : prefixes_(std::move(prefixes)), files_(std::move(files)) {
  const std::wstring wide = Wide(dir.Join("."));
  if (OnRemoteDrive(wide)) {
    state_ = State::SharedFileSystem;
    return;
  }
  DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME;
  if (!files_.empty()) filter |= FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
  HANDLE h = FindFirstChangeNotificationW(wide.c_str(), FALSE, filter);
  if (h == INVALID_HANDLE_VALUE) return;
  object_ = h;
  state_ = State::Watching;
}

DirectoryWatch::~DirectoryWatch() {
  if (object_) FindCloseChangeNotification(object_);
}

WaitObject DirectoryWatch::Object() const {
  return state_ == State::Watching ? object_ : NO_WAIT_OBJECT;
}

bool DirectoryWatch::Matches(std::string_view) const { return true; }

DirectoryWatch::News DirectoryWatch::Collect() {
  News news;
  if (state_ != State::Watching || WaitForSingleObject(object_, 0) != WAIT_OBJECT_0) return news;
  // Which name changed is not told: any change may be the one looked for;
  // the caller compares the files' write times to tell a save.
  news.named = true;
  news.saved = !files_.empty();
  if (!FindNextChangeNotification(object_)) {
    // The directory is gone, or the notification broke: no more news.
    FindCloseChangeNotification(object_);
    object_ = NO_WAIT_OBJECT;
    state_ = State::Gone;
    news.gone = true;
  }
  return news;
}

}  // namespace zv
