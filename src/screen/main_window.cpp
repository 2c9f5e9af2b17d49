#include "screen/main_window.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "platform/clock.h"
#include "text/month_names.h"
#include "text/utf8.h"

namespace zv {
namespace {

// The console window of the main window, in screen coordinates.
constexpr int LEFT = 10, TOP = 5, RIGHT = 72, BOTTOM = 19;

constexpr int LIGHT_GREY = 7, LIGHT_BLUE = 9, LIGHT_RED = 12, WHITE = 15;

constexpr char TITLE[] = " Zorvane Event timer v1.1 ";
constexpr char ABORT_HINT[] = " <ESC> to abort ";
constexpr char HELP_HINT[] = " <Alt-H> for help ";
// Appended to a status-row text that had to be cut.
constexpr char SHORTENING_SUFFIX[] = " ";
constexpr size_t ROW_TEXT_LIMIT = 52;

const std::string& TopBorder() {
  static const std::string row = FrameRow('\xC9', '\xCD', '\xBB', 60);
  return row;
}
const std::string& MiddleRow() {
  static const std::string row = FrameRow('\xBA', '\xB0', '\xBA', 60);
  return row;
}
const std::string& BottomBorder() {
  static const std::string row = FrameRow('\xC8', '\xCD', '\xBC', 60);
  return row;
}

struct StatusRow {
  int row;
  int textColor;
  int cursorCol, cursorRow;
};
constexpr StatusRow NEXT_EVENT_ROW{6, WHITE, 11, 1};
constexpr StatusRow SUBJECT_ROW{8, WHITE, 11, 1};
constexpr StatusRow MESSAGE_ROW{12, LIGHT_RED, 3, 14};

void WriteStatusRow(Console& console, const StatusRow& where, std::string_view text) {
  console.SetTextColor(LIGHT_GREY);
  console.GotoXY(1, where.row);
  console.Write(MiddleRow());  // wipes any earlier text on the row
  console.GotoXY(5, where.row);
  console.SetTextColor(where.textColor);
  // Operator text may be UTF-8: the limit counts screen cells, not bytes,
  // and a wide character takes two. The text is written as it stands, never
  // used as a format, and its control characters are shown too: a backspace
  // or line end in a subject would otherwise carry the text over the frame.
  if (Utf8Cells(text) <= ROW_TEXT_LIMIT) {
    console.WriteUtf8Literal(text);
  } else {
    std::string_view head = Utf8HeadCells(text, ROW_TEXT_LIMIT);
    console.WriteUtf8Literal(head);
    // A wide character that would have straddled the limit leaves its cell
    // blank: the cut text ends in the same column either way.
    console.Write(std::string(ROW_TEXT_LIMIT - Utf8Cells(head), ' '));
    console.Write(SHORTENING_SUFFIX);
  }
  console.GotoXY(where.cursorCol, where.cursorRow);
  console.SetTextColor(LIGHT_GREY);
}

}  // namespace

std::string FrameRow(char left, char fill, char right, int fillCount) {
  std::string row;
  row.reserve(static_cast<size_t>(fillCount) + 4);
  row += left;
  row.append(static_cast<size_t>(fillCount), fill);
  row += right;
  row += "\r\n";
  return row;
}

std::string FormatDateLabel(int day, int month, int hour, int minute) {
  char label[64];
  std::snprintf(label, sizeof label, "%d %s %02d:%02d", day, MonthAbbreviation(month), hour,
                minute);
  return label;
}

void DrawMainWindow(Console& console) {
  console.ClearWindow();
  console.SetWindow(LEFT, TOP, RIGHT, BOTTOM);
  console.SetTextColor(LIGHT_GREY);
  // Only the low three bits of a background count: this is blue, the value
  // the pop-up panels put back.
  console.SetBackground(LIGHT_BLUE);
  console.Write(TopBorder());
  for (int row = 2; row <= 13; ++row) console.Write(MiddleRow());
  console.Write(BottomBorder());
  console.SetTextColor(WHITE);
  console.GotoXY(18, 1);
  console.Write(TITLE);
  console.GotoXY(3, 14);
  console.Write(ABORT_HINT);
  console.GotoXY(43, 14);
  console.Write(HELP_HINT);
  console.GotoXY(3, 14);
  console.SetTextColor(LIGHT_GREY);
}

void RefreshClock(Console& console, const DosDateTime& now) {
  ShowClockField(console, " " + FormatDateLabel(now.day, now.month, now.hour, now.minute) + " ");
}

void ShowClockField(Console& console, std::string_view text) {
  // Not cleared first: when the label loses a digit, the column after it
  // keeps the blank that ended the longer text.
  console.SetTextColor(WHITE);
  console.GotoXY(47, 1);
  console.Write(text);
  console.SetTextColor(LIGHT_GREY);
  console.GotoXY(3, 14);
}

void ShowNextEventRow(Console& console, std::string_view text) {
  WriteStatusRow(console, NEXT_EVENT_ROW, text);
}

std::string NextEventRowText(const Event& event) {
  DosDateTime when = ClockValueToLocal(event.time);
  std::string text = " Next event: ";
  text += FormatDateLabel(when.day, when.month, when.hour, when.minute);
  text += event.IsShownAsForced() ? " (forced) " : " (unforced) ";
  return text;
}

std::string SubjectRowText(const Event& event) { return " Subject: " + event.subject + " "; }

void ShowNextEvent(Console& console, const Event& event) {
  ShowNextEventRow(console, NextEventRowText(event));
  ShowSubjectRow(console, SubjectRowText(event));
}
void ShowSubjectRow(Console& console, std::string_view text) {
  WriteStatusRow(console, SUBJECT_ROW, text);
}

void ShowMessage(Console& console, std::string_view text) {
  WriteStatusRow(console, MESSAGE_ROW, text);
  console.Notice(text);
}

void ClearMessage(Console& console) { WriteStatusRow(console, MESSAGE_ROW, ""); }

void RestoreScreen(Console& console) {
  console.ClearWindow();
  console.SetWindow(1, 1, SCREEN_COLS, SCREEN_ROWS);
  console.SetTextColor(LIGHT_GREY);
  console.SetBackground(0);
  console.ClearWindow();
}

}  // namespace zv
