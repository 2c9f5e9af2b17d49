#include "semaphore/semaphores.h"

#include <memory>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "text/decimal.h"
#include "text/diagnostic.h"
#include "text/exit_codes.h"
#include "text/file_names.h"

namespace zv {
bool CreateWaitSemaphore(const WorkDir& dir, FileFailure* failure) {
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, WAIT_SEMAPHORE_FILE, OpenMode::ReadWrite, failure);
  if (!file) return false;
  file->Close();
  return true;
}

void DeleteWaitSemaphore(const WorkDir& dir) { DeleteFile(dir, WAIT_SEMAPHORE_FILE); }

bool ScanPacer::Due(const DirectoryLook& look) const {
  if (!searched_ || entries_ <= SMALL_DIRECTORY) return true;
  if (look.mtimeNs != mtimeNs_) return true;
  const int64_t age = look.wallNs - look.mtimeNs;
  if (age > -RECENT_NS && age < RECENT_NS) return true;
  return look.steadyNs - steadyNs_ >= LONGEST_GAP_NS;
}

void ScanPacer::Searched(const DirectoryLook& look, size_t entries) {
  searched_ = true;
  entries_ = entries;
  mtimeNs_ = look.mtimeNs;
  steadyNs_ = look.steadyNs;
}

int16_t AbortNumberOfName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return NO_ABORT_NUMBER;
  // No blank in front of the number. Another program chooses the name: a
  // long run of digits must neither overflow nor wrap into a legal value.
  std::optional<int64_t> number = ReadDecimal(name.substr(dot + 1), /*skipSpace=*/false);
  return number ? ClampTo16Bits(*number) : NO_ABORT_NUMBER;
}

std::optional<AbortSemaphore> FindAbortSemaphore(const WorkDir& dir, ScanPacer& pacer,
                                                 int64_t wallNs, int64_t steadyNs) {
  // Looking at the directory costs one stat; reading it whole every second
  // would cost a large directory a good part of a core.
  const std::optional<int64_t> modified = DirectoryModified(dir);
  const bool looked = modified.has_value();
  const DirectoryLook look{modified.value_or(0), wallNs, steadyNs};
  if (looked && !pacer.Due(look)) return std::nullopt;
  size_t entries = 0;
  std::optional<std::string> found = FindFirstFile(dir, ABORT_SEMAPHORE_PATTERN, &entries);
  if (looked) pacer.Searched(look, entries);
  if (!found) return std::nullopt;
  return AbortSemaphoreOfName(*found);
}

AbortSemaphore AbortSemaphoreOfName(std::string name) {
  AbortSemaphore semaphore;
  semaphore.value = AbortNumberOfName(name);
  semaphore.name = std::move(name);
  if (semaphore.value > 255 || semaphore.value < 0) {
    semaphore.illegal = true;
    semaphore.value = EXIT_ILLEGAL_SEMAPHORE;
  }
  return semaphore;
}

std::vector<AbortName> AbortSemaphoreNames(const WorkDir& dir) {
  std::vector<AbortName> names;
  for (MatchingName& found : FindMatchingNames(dir, ABORT_SEMAPHORE_PATTERN))
    names.push_back({AbortSemaphoreOfName(std::move(found.name)), found.kind});
  return names;
}

bool DeleteAbortSemaphore(const WorkDir& dir, const AbortSemaphore& found, FileFailure* failure) {
  return RemoveIfPresent(dir, found.name, failure);
}

namespace {

constexpr size_t FIELD_MAX = 128;

// A field as the record holds it: every byte that is not printable (a
// blank, a control, a byte of a longer character) a '?', at most FIELD_MAX
// of them, so that a field is one word and a record one line.
std::string OneWord(std::string_view value) {
  std::string out(value.substr(0, FIELD_MAX));
  for (char& c : out)
    if (c <= ' ' || c > '~') c = '?';
  return out;
}

// What the system does not tell is written "-".
std::string Written(std::string_view value) { return value.empty() ? "-" : OneWord(value); }

std::optional<int64_t> RecordNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  return ReadDecimal(digits, /*skipSpace=*/false);
}

// The words of a line, one blank apart; nothing when two blanks meet or
// the line starts with one.
std::optional<std::vector<std::string_view>> RecordWords(std::string_view line) {
  std::vector<std::string_view> words;
  for (;;) {
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    if (word.empty()) return std::nullopt;
    words.push_back(word);
    if (blank == std::string_view::npos) return words;
    line.remove_prefix(blank + 1);
  }
}

}  // namespace

LockRecord RecordOf(const ProcessIdentity& process, int64_t since) {
  LockRecord record;
  record.pid = process.pid;
  record.since = since;
  record.started = OneWord(process.started);
  record.bootId = OneWord(process.bootId);
  record.host = OneWord(process.host);
  return record;
}

std::string FormatLockRecord(const LockRecord& record) {
  std::string line =
      Joined({std::to_string(record.pid), " ", std::to_string(record.since), " ",
              Written(record.started), " ", Written(record.bootId), " ", Written(record.host)});
  line.resize(LOCK_RECORD_SIZE - 1, ' ');
  return line + "\n";
}

std::optional<LockRecord> ParseLockRecord(std::string_view text) {
  // No writer writes a longer line, or a longer field or a byte that is not
  // printable.
  const size_t end = text.find('\n');
  if (end == std::string_view::npos || end >= LOCK_RECORD_SIZE) return std::nullopt;
  std::string_view line = text.substr(0, end);
  // A record of this version fills its line with blanks; an earlier
  // version's has none.
  const size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos) return std::nullopt;
  const bool filled = last + 1 < line.size();
  line = line.substr(0, last + 1);
  std::optional<std::vector<std::string_view>> words = RecordWords(line);
  if (!words || !(words->size() == 5 || (words->size() == 2 && !filled))) return std::nullopt;
  for (std::string_view word : *words)
    if (word.size() > FIELD_MAX || OneWord(word) != word) return std::nullopt;
  std::optional<int64_t> pid = RecordNumber((*words)[0]);
  std::optional<int64_t> since = RecordNumber((*words)[1]);
  if (!pid || !since) return std::nullopt;
  LockRecord record;
  record.pid = *pid;
  record.since = *since;
  if (words->size() == 5) {
    auto known = [](std::string_view word) {
      return word == "-" ? std::string() : std::string(word);
    };
    record.started = known((*words)[2]);
    record.bootId = known((*words)[3]);
    record.host = known((*words)[4]);
  }
  return record;
}

bool NamesLiveProcess(const LockRecord& record, const ProcessIdentity& here) {
  if (record.started.empty()) return false;
  const LockRecord own = RecordOf(here, 0);
  if (record.host != own.host || record.bootId != own.bootId || own.bootId.empty()) return false;
  return ProcessStartTime(record.pid) == record.started;
}

DirectoryLock::~DirectoryLock() { Release(); }

LockResult DirectoryLock::Take(const WorkDir& dir, int64_t now, FileFailure* failure,
                               const LockPause& settle) {
  Release();
  settle_ = settle;
  // A directory that cannot be locked (a network share) leaves the lock file
  // alone to decide.
  if (LockDirectory(dir, directoryFd_) == LockResult::Held) return LockResult::Held;
  const LockResult result = LockFile(dir, LOCK_FILE, fd_, failure);
  if (result != LockResult::Locked) {
    Release();
    return result;
  }
  self_ = OwnProcess();
  record_ = FormatLockRecord(RecordOf(self_, now));
  return Claim(dir);
}

LockResult DirectoryLock::Claim(const WorkDir& dir) {
  if (!LOCK_RECORD_DECIDES) {
    WriteLockRecord(fd_, record_);
    return LockResult::Locked;
  }
  // Read through a new open, never the locked descriptor: a FUSE file
  // system may answer that one from its cache.
  if (RecordNamesAnother(dir)) {
    Release();
    return LockResult::Held;
  }
  // A file this timer may not write (another user's, or a hard link in the
  // lock file's place) keeps what it holds, and the locks alone decide:
  // --status believes a record only while its process runs.
  if (!WriteLockRecord(fd_, record_)) return LockResult::Locked;
  // Another timer that read the record before this one was written, through
  // a path whose locks these do not meet, writes its own just after: read
  // back once it would have, the record names the one that goes on.
  if (settle_) settle_();
  return CheckRecord(dir);
}

bool DirectoryLock::RecordNamesAnother(const WorkDir& dir) const {
  FileFailure failure;  // a record that cannot be read names nobody
  std::optional<std::string> text = ReadFreshly(dir, LOCK_FILE, LOCK_RECORD_SIZE, &failure);
  if (!text) return false;
  std::optional<LockRecord> record = ParseLockRecord(*text);
  if (!record) return false;
  if (record->pid == self_.pid && record->started == self_.started) return false;
  return NamesLiveProcess(*record, self_);
}

LockResult DirectoryLock::CheckRecord(const WorkDir& dir) {
  if (fd_ < 0) return LockResult::Failed;
  if (!LOCK_RECORD_DECIDES || !RecordNamesAnother(dir)) return LockResult::Locked;
  Release();
  return LockResult::Held;
}

void DirectoryLock::Release() {
  ReleaseLock(fd_);
  ReleaseLock(directoryFd_);
  lookedAt_.reset();
}

LockResult DirectoryLock::Keep(const WorkDir& dir, bool always) {
  if (fd_ < 0) return LockResult::Failed;
  const std::optional<int64_t> modified = DirectoryModified(dir);
  if (!always && modified && lookedAt_ == modified) return LockResult::Locked;
  if (modified) lookedAt_ = modified;
  if (NamesOpenFile(dir, LOCK_FILE, fd_)) return LockResult::Locked;
  int fd = -1;
  FileFailure failure;  // a failure leaves the lock held to decide
  switch (LockFile(dir, LOCK_FILE, fd, &failure)) {
    case LockResult::Locked:
      ReleaseLock(fd_);
      fd_ = fd;
      return Claim(dir);
    case LockResult::Held: Release(); return LockResult::Held;
    case LockResult::Failed:
      // Nothing can lock what the name holds now (a directory, say), so no
      // other timer can have taken the directory through it: the lock held
      // still decides.
      return LockResult::Locked;
  }
  return LockResult::Failed;
}

}  // namespace zv
