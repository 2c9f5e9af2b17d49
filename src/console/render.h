#pragma once
// What the terminal is sent to show the console: ANSI/VT sequences for the
// cells that changed since the last frame. Pure, so that it can be tested
// byte for byte; the terminal module only writes the result.
#include <string>
#include <string_view>

#include "console/console.h"

namespace zv {

enum class Charset { Utf8, Ascii };

struct TerminalSize {
  int cols = SCREEN_COLS;
  int rows = SCREEN_ROWS;
};

struct Frame {
  ScreenCells cells{};
  int cursorCol = 1;  // screen coordinates from 1
  int cursorRow = 1;
};

// The bytes that turn the terminal from `shown` into `next`. With `shown`
// null (first frame, after a resize or a resume) the whole terminal is
// cleared first and every cell that differs from a blank in the default
// colours is drawn. Nothing changed and the cursor in place: empty.
// A row with a wide character in either frame is sent whole when it changed,
// each wide character once for its two cells.
std::string RenderFrame(const Frame* shown, const Frame& next, TerminalSize size, Charset charset,
                        Colours colours = Colours::Pc);

// The select-graphic-rendition sequence for a PC attribute; light grey on
// black is the terminal's own default colours.
std::string SgrForAttribute(uint8_t attr, Colours colours = Colours::Pc);

// The character as the terminal gets it: UTF-8 when it is one column wide
// there, else a stand-in.
std::string TerminalGlyph(char32_t ch, Charset charset);

// Whether the terminal has room for the whole screen.
bool HoldsScreen(TerminalSize size);
// What a terminal too small for the screen shows instead:
// "zvtimer needs 80x25; this terminal is 60x20".
std::string SmallTerminalText(TerminalSize size);
// The bytes that clear the terminal and show `text` alone on its first row,
// cut to its width by cells, never inside a character; control characters
// and what the character set cannot show become stand-ins.
std::string RenderNotice(std::string_view text, TerminalSize size, Charset charset);

}  // namespace zv
