/*
 * Runs SafeText over a table of inputs and their expected shown forms: terminal escapes, C0 and
 * DEL caret forms, C1 controls in UTF-8, valid multi-byte text, and each kind of malformed UTF-8.
 */
#include "text/safe_text.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SafeText, ShowsEveryControlAndBrokenByteAndKeepsValidText) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view shown;
  };
  // Some literals are split because a hex escape would otherwise swallow the hex digits after it,
  // since "\x9B2J" would parse \x9B2 as one escape. The NUL case gets an explicit length because a
  // plain literal's view ends at the NUL.
  const Case cases[] = {
      {"plain ASCII", "Daily backup 06:30", "Daily backup 06:30"},
      {"empty", "", ""},
      {"clipboard escape", "\x1B]52;c;aGk=\x07", "^[]52;c;aGk=^G"},
      {"clear screen", "2\x1B[2J", "2^[[2J"},
      {"line ends", "a\nb\r\n", "a^Jb^M^J"},
      {"tab", "a\tb", "a^Ib"},
      {"NUL and US", std::string_view("\0\x1F", 2), "^@^_"},
      {"DEL", "x\x7F", "x^?"},
      {"C1 CSI in UTF-8",
       "\xC2\x9B"
       "2J",
       "\\u009B2J"},
      {"first and last C1", "\xC2\x80\xC2\x9F", "\\u0080\\u009F"},
      {"no-break space and beyond", "\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82",
       "\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82"},
      {"lone C1 byte",
       "\x9B"
       "2J",
       "\\x9B2J"},
      {"Latin-1 byte", "caf\xE9", "caf\\xE9"},
      {"sequence cut short", "\xE2\x82", "\\xE2\\x82"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"valid after a broken lead",
       "\xC3"
       "\xC3\xA9",
       "\\xC3\xC3\xA9"},
  };
  // The case name goes into the failure message, so a failing row can be told apart from the rest
  // of the loop.
  for (const Case& c : cases) EXPECT_EQ(SafeText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace zv
