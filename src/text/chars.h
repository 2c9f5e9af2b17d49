#pragma once
// The classes of characters the readers of outside text tell apart, each
// spelt once.
namespace zv {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A blank or a tab: what separates the fields of a line.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What a C reader takes for white space: blank, tab, line end, carriage
// return, vertical tab, form feed.
inline bool IsSpace(char c) {
  return IsBlank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A character that is the same in ASCII, code page 437 and UTF-8: blank to
// tilde.
inline bool IsPrintableAscii(char32_t ch) { return ch >= 0x20 && ch < 0x7F; }

}  // namespace zv
