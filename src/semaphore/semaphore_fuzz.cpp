// Names of abort semaphores, which another program chooses: the number in
// the extension against a reading that cannot overflow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "semaphore/semaphores.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

// What the extension says, exactly: nothing, a number within 0..255, or a
// number outside it.
enum class Meaning { NoNumber, Legal, Illegal };

// Reads the extension independently of AbortNumberOfName, so the fuzzer can compare the two;
// legalValue is set only when Legal is returned.
Meaning ExtensionMeaning(std::string_view name, int& legalValue) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Meaning::NoNumber;
  std::string_view ext = name.substr(dot + 1);
  size_t i = 0;
  bool negative = false;
  if (i < ext.size() && (ext[i] == '+' || ext[i] == '-')) negative = ext[i++] == '-';
  size_t first = i;
  while (i < ext.size() && ext[i] >= '0' && ext[i] <= '9') ++i;
  // A sign with no digits after it, as in "ZVABORT.-", counts as no number.
  if (i == first) return Meaning::NoNumber;
  std::string_view digits = ext.substr(first, i - first);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // Once leading zeros are stripped, four or more digits mean at least 1000, so this returns
  // before stoi could overflow on a long run.
  if (digits.size() > 3) return Meaning::Illegal;
  int value = std::stoi(std::string(digits));
  // A signed zero, as in "ZVABORT.-0", is still legal 0.
  if (value == 0) {
    legalValue = 0;
    return Meaning::Legal;
  }
  if (negative || value > 255) return Meaning::Illegal;
  legalValue = value;
  return Meaning::Legal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  int16_t number = AbortNumberOfName(name);
  int legal = -1;
  switch (ExtensionMeaning(name, legal)) {
    case Meaning::NoNumber:
      fuzz::Check(number == NO_ABORT_NUMBER, "no number, yet not the no-number value", name);
      break;
    case Meaning::Legal: fuzz::Check(number == legal, "a legal value read wrongly", name); break;
    case Meaning::Illegal:
      // Only the range is checked, since far-off numbers clamp to the int16 limits.
      fuzz::Check(number < 0 || number > 255, "an illegal value read as a legal one", name);
      break;
  }
  return 0;
}
