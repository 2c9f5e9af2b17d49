#pragma once
// Turns the bytes a terminal sends for keys into PC key codes: plain keys as
// their ASCII code, extended keys as 0 followed by the scan code. Pure: the
// caller reads the bytes and tells the decoder when no more came within the
// short wait that tells a lone ESC from the start of a sequence.
#include <deque>
#include <string>
#include <string_view>

namespace zv {

// How long a lone ESC or an unfinished sequence waits for its next byte.
constexpr int KEY_SEQUENCE_TIMEOUT_MS = 30;

// The PC scan code of a letter key (either case), which Alt with that letter
// gives as its extended code.
int LetterScanCode(char letter);

class KeyDecoder {
 public:
  // Decodes what it can; an unfinished sequence waits for more bytes.
  void Feed(std::string_view bytes, std::deque<int>& keys);
  // No byte came within the timeout: a pending ESC is the ESC key, anything
  // else unfinished is settled (an Alt key or dropped whole).
  void Timeout(std::deque<int>& keys);
  // True while bytes wait for the rest of their sequence.
  bool Pending() const { return !pending_.empty(); }

 private:
  void Drain(std::deque<int>& keys, bool timedOut);
  std::string pending_;
  bool skipping_ = false;  // inside a sequence too long to be a key
};

}  // namespace zv
