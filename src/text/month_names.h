#pragma once
// The month abbreviations of the date labels on the screen and in the log.
namespace zv {

// "Jan" to "Nov" for 1..11, "Dec" for any other value.
const char* MonthAbbreviation(int month);

}  // namespace zv
