/*
 * Checks the key decoder against the bytes terminals send for keys. Each case is a list of reads,
 * where the string T stands for a timeout between reads rather than for bytes. Decode replays one
 * case on a fresh decoder and returns the keys it produced. The table covers plain keys, ESC
 * timing, function and cursor keys in several dialects, Alt and meta letters, dropped UTF-8
 * characters, and split or unknown sequences. Two further tests check Pending across unfinished
 * input, and that cutting one stream anywhere gives the same keys as a single read.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

// Stands for "no byte came within the timeout" between reads.
const std::string T = "<timeout>";

// One table row: the name is printed when the row fails, and the reads are fed in order.
struct DecodeCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<int> keys;
};

// A fresh decoder for each call, so nothing pending carries from one case to the next. No timeout
// is sent after the last read unless the case lists one, so a trailing unfinished sequence gives
// no key ("lone esc waits" expects {}).
std::vector<int> Decode(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  std::deque<int> keys;
  for (const auto& r : reads) {
    // A read is a timeout only when it equals T exactly, so those nine bytes can never be fed as
    // input.
    if (r == T)
      decoder.Timeout(keys);
    else
      decoder.Feed(r, keys);
  }
  // Copied into a vector so EXPECT_EQ can compare it with the table's expected keys.
  return {keys.begin(), keys.end()};
}

// Extended keys are written as 0 followed by the scan code, so F1 is {0, 0x3B} and Alt-e is {0,
// 0x12}.
const DecodeCase CASES[] = {
    // Plain keys
    {"ascii", {"aZ9 ~"}, {'a', 'Z', '9', ' ', '~'}},
    {"enter tab", {"\r\t"}, {13, 9}},
    {"backspace both forms", {"\x7f\x08"}, {8, 8}},
    {"ctrl-c byte", {"\x03"}, {3}},
    {"nul is never a bare 0", {std::string(1, '\0')}, {0, 0x03}},
    // ESC alone and its timeout
    {"lone esc waits", {"\x1b"}, {}},
    {"lone esc after timeout", {"\x1b", T}, {27}},
    {"two escs", {"\x1b\x1b", T}, {27, 27}},
    {"esc then key after timeout", {"\x1b", T, "x"}, {27, 'x'}},
    // Function keys F1-F10 in every dialect
    {"xterm F1-F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
    {"vt F1-F5",
     {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
     {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
    {"F6-F10",
     {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     {0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
    {"linux console F1-F5",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
    {"xterm modified F1", {"\x1b[1;5P"}, {0, 0x3B}},
    {"modified F5", {"\x1b[15;2~"}, {0, 0x3F}},
    {"ss3 with modifier digit", {"\x1bO2Q"}, {0, 0x3C}},
    {"rxvt ctrl/shift/both F1", {"\x1b[11^\x1b[11$\x1b[11@"}, {0, 0x3B, 0, 0x3B, 0, 0x3B}},
    {"F11 F12", {"\x1b[23~\x1b[24~"}, {0, 0x85, 0, 0x86}},
    // Cursor and editing keys
    {"arrows normal", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
    {"arrows application", {"\x1bOA\x1bOB\x1bOD\x1bOC"}, {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
    {"ctrl arrow", {"\x1b[1;5A"}, {0, 0x48}},
    {"home end xterm", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
    {"home end vt and rxvt",
     {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
    {"ins del pgup pgdn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
    {"shift tab", {"\x1b[Z"}, {0, 0x0F}},
    // Alt letters
    {"alt e f h",
     {"\x1b"
      "e\x1b"
      "f\x1bh"},
     {0, 0x12, 0, 0x21, 0, 0x23}},
    {"alt upper case",
     {"\x1b"
      "E\x1b"
      "F\x1bH"},
     {0, 0x12, 0, 0x21, 0, 0x23}},
    {"alt other letters",
     {"\x1bq\x1bz\x1b"
      "a"},
     {0, 0x10, 0, 0x2C, 0, 0x1E}},
    {"alt O needs the timeout", {"\x1bO", T}, {0, 0x18}},
    {"alt o lower case", {"\x1bo"}, {0, 0x18}},
    {"meta e and E", {"\xe5\xc5", T}, {0, 0x12, 0, 0x12}},
    {"meta f then plain key", {"\xe6x"}, {0, 0x21, 'x'}},
    {"meta h alone", {"\xe8", T}, {0, 0x23}},
    {"meta byte not a utf8 lead", {"\xc1\xfa"}, {0, 0x1E, 0, 0x2C}},
    {"alt digit dropped",
     {"\x1b"
      "1x"},
     {'x'}},
    {"alt with non-ascii dropped", {"\x1b\xc3\xa9x"}, {'x'}},
    {"meta non-letter dropped", {"\xb1x"}, {'x'}},
    // Typed characters that are no PC key
    {"utf8 char dropped", {"\xc3\xa9!"}, {'!'}},
    {"utf8 4-byte dropped", {"\xf0\x9f\x98\x80z"}, {'z'}},
    {"utf8 split across reads", {"\xe2", "\x95", "\x90q"}, {'q'}},
    {"utf8 cut then timeout", {"\xe2\x95", T, "q"}, {'q'}},
    {"broken utf8 then key", {"\xe2\x95q"}, {'q'}},
    // Sequences split across reads are never half read
    {"F1 split after esc", {"\x1b", "OP"}, {0, 0x3B}},
    {"F1 split after O", {"\x1bO", "P"}, {0, 0x3B}},
    {"F5 split in params", {"\x1b[1", "5", "~"}, {0, 0x3F}},
    {"linux F1 split", {"\x1b[", "[", "A"}, {0, 0x3B}},
    {"ss3 cut by timeout", {"\x1bO2", T, "P"}, {'P'}},
    {"csi cut by timeout", {"\x1b[15", T, "x"}, {'x'}},
    {"esc [ alone dropped", {"\x1b[", T, "A"}, {'A'}},
    // Unknown sequences are consumed up to their final byte
    {"unknown csi", {"\x1b[99;3zk"}, {'k'}},
    {"private csi", {"\x1b[?1;2cK"}, {'K'}},
    {"unknown ss3", {"\x1bOxy"}, {'y'}},
    {"focus event", {"\x1b[Iw"}, {'w'}},
    {"csi broken by control byte", {"\x1b[12\r"}, {13}},
    {"over-long csi skipped to its end",
     {"\x1b[" + std::string(40, '1'), std::string(40, ';') + "~", "x"},
     {'x'}},
    {"alt special key dropped", {"\x1b\x1b[A\x1b\x1bOPq"}, {'q'}},
    {"8-bit csi and ss3",
     {"\x9b"
      "A\x8fP"},
     {0, 0x48, 0, 0x3B}},
};

// Streaming the name makes a failure show which row broke.
TEST(KeyDecoderTest, DecodesWhatTerminalsSend) {
  for (const auto& c : CASES) EXPECT_EQ(Decode(c.reads), c.keys) << c.name;
}

TEST(KeyDecoderTest, PendingUntilTheSequenceEndsOrTimesOut) {
  KeyDecoder decoder;
  std::deque<int> keys;
  // "\x1b[1" ends inside CSI parameters, so its bytes stay held until "5~" completes F5 (0x3F).
  decoder.Feed("\x1b[1", keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5~", keys);
  EXPECT_FALSE(decoder.Pending());
  // 0xE5 may be the lead byte of a UTF-8 character, so it waits. The timeout then settles it as
  // meta: 0xE5 & 0x7F is 'e', scan code 0x12.
  decoder.Feed("\xe5", keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout(keys);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{0, 0x3F, 0, 0x12}));
}

// The stream mixes SS3, modified CSI, Alt, UTF-8, Linux-console, meta and unknown sequences. It
// ends in "\r", so no timeout is needed to settle it.
TEST(KeyDecoderTest, EveryByteSplitGivesTheSameKeys) {
  // However a read cuts the stream, the keys are the same as in one read.
  const std::string stream = "a\x1bOP\x1b[15;2~\x1bh\xc3\xa9\x1b[[E\xe5z\x1b[99x\r";
  const std::vector<int> whole = Decode({stream});
  // Each cut from 1 to size-1 leaves both halves non-empty, so every two-read split is tried once.
  for (size_t cut = 1; cut < stream.size(); ++cut)
    EXPECT_EQ(Decode({stream.substr(0, cut), stream.substr(cut)}), whole) << cut;
  std::vector<std::string> bytes;
  // One byte per read, the finest possible split, holds every sequence pending across several
  // Feeds.
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(Decode(bytes), whole);
}

}  // namespace
}  // namespace zv
