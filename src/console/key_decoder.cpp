#include "console/key_decoder.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "text/chars.h"
#include "text/utf8.h"

namespace zv {
namespace {

// A code with this bit is an extended key: it goes out as 0, then the scan
// code in the low byte.
constexpr int EXT = 0x100;

constexpr int UP = EXT | 0x48, DOWN = EXT | 0x50, LEFT = EXT | 0x4B, RIGHT = EXT | 0x4D;
constexpr int HOME = EXT | 0x47, END = EXT | 0x4F, PG_UP = EXT | 0x49, PG_DN = EXT | 0x51;
constexpr int INS = EXT | 0x52, DEL = EXT | 0x53;
constexpr int F1 = EXT | 0x3B, F2 = EXT | 0x3C, F3 = EXT | 0x3D, F4 = EXT | 0x3E, F5 = EXT | 0x3F;
constexpr int F6 = EXT | 0x40, F7 = EXT | 0x41, F8 = EXT | 0x42, F9 = EXT | 0x43, F10 = EXT | 0x44;
constexpr int F11 = EXT | 0x85, F12 = EXT | 0x86;
constexpr int SHIFT_TAB = EXT | 0x0F;
constexpr int ALT_O = EXT | 0x18;

struct Sequence {
  std::string_view form;  // the sequence after ESC, modifiers taken out
  int code;
};

// Sequences are looked up in a normal form: "[" + first parameter + final
// for CSI (a lone parameter 1 dropped before a letter, so that ESC [1;5P
// reads as ESC [P; rxvt's ^ $ @ endings read as ~), "O" + final for SS3
// (its modifier digits dropped), "[[" + letter for the Linux console.
constexpr Sequence
    SEQUENCES[] =
        {
            {"[A", UP},  // cursor keys, normal mode (all terminals)
            {"[B", DOWN},   {"[C", RIGHT},     {"[D", LEFT},
            {"OA", UP},  // cursor keys, application mode (xterm, tmux, screen)
            {"OB", DOWN},   {"OC", RIGHT},     {"OD", LEFT},
            {"[H", HOME},                   // xterm Home / End
            {"[F", END},    {"OH", HOME},   // xterm Home / End, application mode
            {"OF", END},    {"[1~", HOME},  // Linux console, tmux, screen Home
            {"[7~", HOME},                  // rxvt Home
            {"[4~", END},                   // Linux console, tmux, screen End
            {"[8~", END},                   // rxvt End
            {"[2~", INS},                   // Insert (all)
            {"[3~", DEL},                   // Delete (all)
            {"[5~", PG_UP},                 // Page Up (all)
            {"[6~", PG_DN},                 // Page Down (all)
            {"OP", F1},                     // F1-F4: xterm, tmux, screen (VT100 PF1-PF4)
            {"OQ", F2},     {"OR", F3},        {"OS", F4},
            {"[P", F1},  // F1-F4 with modifiers in xterm: ESC [1;2P and the like
            {"[Q", F2},     {"[R", F3},        {"[S", F4},
            {"[11~", F1},  // F1-F4: rxvt, older xterm, putty
            {"[12~", F2},   {"[13~", F3},      {"[14~", F4},
            {"[[A", F1},  // F1-F5: Linux console
            {"[[B", F2},    {"[[C", F3},       {"[[D", F4},
            {"[[E", F5},    {"[15~", F5},  // F5-F12 (all but the Linux console's F1-F5)
            {"[17~", F6},   {"[18~", F7},      {"[19~", F8},
            {"[20~", F9},   {"[21~", F10},     {"[23~", F11},
            {"[24~", F12},  {"[Z", SHIFT_TAB},  // Shift-Tab (back tab)
            {"OM", '\r'},                       // keypad Enter in application keypad mode
};

// PC scan codes of the letter keys, which the Alt letters give.
constexpr std::array<uint8_t, 26> LETTER_SCAN = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};

constexpr size_t MAX_CSI = 32;  // longer parameter strings are nobody's key

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
// Parameter and intermediate bytes of a control sequence, before its final.
bool IsCsiParameter(unsigned char c) { return c >= 0x20 && c <= 0x3F; }

// What one key gives: nothing, a code, or 0 and a scan code.
using KeyCodes = std::vector<int>;

KeyCodes Codes(int code) {
  if (code & EXT) return {0, code & 0xFF};
  return {code};
}

KeyCodes AltLetter(unsigned char letter) {
  return Codes(EXT | LetterScanCode(static_cast<char>(letter)));
}

static_assert(
    [] {
      for (size_t i = 0; i < std::size(SEQUENCES); ++i)
        for (size_t j = i + 1; j < std::size(SEQUENCES); ++j)
          if (SEQUENCES[i].form == SEQUENCES[j].form) return false;
      return true;
    }(),
    "every form names one key");

KeyCodes Lookup(std::string_view form) {
  for (const Sequence& s : SEQUENCES)
    if (s.form == form) return Codes(s.code);
  return {};  // an unknown key is dropped whole
}

// One step of decoding at the front of the input.
struct Step {
  size_t consumed = 0;
  KeyCodes codes;
  bool needMore = false;  // the input ends inside a sequence
  bool skipRest = false;  // a sequence too long to keep: drop up to its final byte
};

Step NeedMore(const Step& settled, bool timedOut) {
  if (timedOut) return settled;
  Step s;
  s.needMore = true;
  return s;
}

Step Settled(size_t consumed, KeyCodes codes = {}) {
  Step s;
  s.consumed = consumed;
  s.codes = std::move(codes);
  return s;
}

// A CSI sequence whose parameters start at `start`.
Step ParseCsi(std::string_view in, size_t start, bool timedOut) {
  if (start >= in.size()) return NeedMore(Settled(in.size()), timedOut);
  if (in[start] == '[') {  // the Linux console's ESC [ [ letter
    if (start + 1 >= in.size()) return NeedMore(Settled(in.size()), timedOut);
    auto f = static_cast<unsigned char>(in[start + 1]);
    if (!IsFinal(f)) return Settled(start + 1);
    const char form[] = {'[', '[', static_cast<char>(f)};
    return Settled(start + 2, Lookup({form, sizeof form}));
  }
  bool plain = true;  // digits and semicolons only
  for (size_t j = start; j < in.size(); ++j) {
    auto c = static_cast<unsigned char>(in[j]);
    if (j - start > MAX_CSI) {
      Step s = Settled(j);
      s.skipRest = true;
      return s;
    }
    bool rxvtFinal = c == '$' && plain && j > start;  // rxvt's shifted keys end in '$'
    if (!IsFinal(c) && !rxvtFinal) {
      if (IsCsiParameter(c)) {
        if (!(IsDigit(static_cast<char>(c)) || c == ';')) plain = false;
        continue;
      }
      return Settled(j);  // a broken sequence: drop it, decode this byte afresh
    }
    if (!plain) return Settled(j + 1);
    std::string_view params = in.substr(start, j - start);
    std::string_view first = params.substr(0, params.find(';'));
    char final = static_cast<char>(c);
    if ((final == '^' || final == '$' || final == '@') && !first.empty()) final = '~';
    std::string form = "[";
    if (final == '~') {
      form.append(first);
    } else if (!(first.empty() || first == "1")) {
      return Settled(j + 1);
    }
    form += final;
    return Settled(j + 1, Lookup(form));
  }
  return NeedMore(Settled(in.size()), timedOut);
}

// An SS3 sequence whose body starts at `start`; `altO` is what the
// introducer alone means when nothing follows it.
Step ParseSs3(std::string_view in, size_t start, bool timedOut, const KeyCodes& altO) {
  if (start >= in.size()) return NeedMore(Settled(in.size(), altO), timedOut);
  for (size_t j = start; j < in.size(); ++j) {
    auto c = static_cast<unsigned char>(in[j]);
    if (IsDigit(static_cast<char>(c)) && j - start < 4) continue;  // modifier digits
    if (!IsFinal(c)) return Settled(j);
    const char form[] = {'O', static_cast<char>(c)};
    return Settled(j + 1, Lookup({form, sizeof form}));
  }
  return NeedMore(Settled(in.size()), timedOut);
}

// A byte with bit 7 set: the start of a UTF-8 character (dropped whole) or
// a key with the meta bit (an Alt letter); told apart by what follows.
Step ParseHighByte(std::string_view in, bool timedOut) {
  auto lead = static_cast<unsigned char>(in[0]);
  size_t length = 0;
  const size_t have = Utf8MatchingPrefix(in, length);
  const auto meta = [&] {
    auto key = static_cast<unsigned char>(lead & 0x7F);
    return Settled(1, IsLetter(key) ? AltLetter(key) : KeyCodes{});
  };
  if (length == 0) return meta();
  if (have == length) return Settled(length);                       // a typed character: no PC key
  if (have < in.size()) return have == 1 ? meta() : Settled(have);  // broken off
  // The input ends inside what may still become a character.
  if (have == 1) return NeedMore(meta(), timedOut);
  return NeedMore(Settled(have), timedOut);
}

Step ParseOne(std::string_view in, bool timedOut) {
  auto b = static_cast<unsigned char>(in[0]);
  if (b == 0x1B) {
    if (in.size() < 2) return NeedMore(Settled(1, {27}), timedOut);
    auto c = static_cast<unsigned char>(in[1]);
    if (c == '[') return ParseCsi(in, 2, timedOut);
    if (c == 'O') return ParseSs3(in, 2, timedOut, Codes(ALT_O));
    if (c == 0x1B) {
      // ESC ESC [ ... and ESC ESC O ...: a special key with Alt, no PC key.
      if (in.size() < 3) return NeedMore(Settled(1, {27}), timedOut);
      auto d = static_cast<unsigned char>(in[2]);
      Step inner;
      if (d == '[') {
        inner = ParseCsi(in.substr(1), 2, timedOut);
      } else if (d == 'O') {
        inner = ParseSs3(in.substr(1), 2, timedOut, {});
      } else {
        return Settled(1, {27});
      }
      if (inner.needMore) return inner;
      inner.consumed += 1;
      inner.codes.clear();
      return inner;
    }
    if (IsLetter(c)) return Settled(2, AltLetter(c));
    if (c >= 0x80) return Settled(1);  // Alt with a character that has no PC code
    return Settled(2);                 // Alt with a digit, sign or control key
  }
  if (b == 0x9B) return ParseCsi(in, 1, timedOut);      // 8-bit CSI
  if (b == 0x8F) return ParseSs3(in, 1, timedOut, {});  // 8-bit SS3
  if (b == 0x00) return Settled(1, Codes(EXT | 0x03));  // Ctrl-@: never a bare 0
  if (b == 0x7F || b == 0x08) return Settled(1, {8});
  if (b < 0x80) return Settled(1, {b});
  return ParseHighByte(in, timedOut);
}

}  // namespace

int LetterScanCode(char letter) { return LETTER_SCAN[static_cast<size_t>((letter | 0x20) - 'a')]; }

void KeyDecoder::Feed(std::string_view bytes, std::deque<int>& keys) {
  pending_.append(bytes);
  Drain(keys, false);
}

void KeyDecoder::Timeout(std::deque<int>& keys) {
  Drain(keys, true);
  skipping_ = false;
}

void KeyDecoder::Drain(std::deque<int>& keys, bool timedOut) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    if (skipping_) {
      auto c = static_cast<unsigned char>(pending_[pos]);
      if (IsCsiParameter(c)) {
        ++pos;
        continue;
      }
      skipping_ = false;
      if (IsFinal(c)) ++pos;
      continue;
    }
    Step step = ParseOne(std::string_view(pending_).substr(pos), timedOut);
    if (step.needMore) break;
    for (int code : step.codes) keys.push_back(code);
    pos += step.consumed;
    if (step.skipRest) skipping_ = true;
  }
  pending_.erase(0, pos);
}

}  // namespace zv
