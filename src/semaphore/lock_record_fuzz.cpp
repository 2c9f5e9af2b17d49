// Lock records, which anyone who can write the directory may have written:
// whatever the bytes, a record read from them names a process in words of
// one line, and writing it out and reading it back gives the same record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "semaphore/semaphores.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

bool OneWord(const std::string& field) {
  for (char c : field)
    if (c <= ' ' || c > '~') return false;
  return field != "-";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<LockRecord> record = ParseLockRecord(text);
  if (!record) return 0;
  fuzz::Check(record->pid >= 0 && record->since >= 0, "a negative number read", text);
  for (const std::string* field : {&record->started, &record->bootId, &record->host})
    fuzz::Check(OneWord(*field), "a field that is not one printable word", text);
  const std::string written = FormatLockRecord(*record);
  fuzz::Check(written.size() == LOCK_RECORD_SIZE, "a record of another width", written);
  std::optional<LockRecord> again = ParseLockRecord(written);
  fuzz::Check(again && again->pid == record->pid && again->since == record->since &&
                  again->started == record->started && again->bootId == record->bootId &&
                  again->host == record->host,
              "a record that does not read back as written", text);
  return 0;
}
