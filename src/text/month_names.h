#pragma once
// The month abbreviations of the date labels on the screen and in the log,
// and the weekday abbreviations of the event list.
namespace zv {

// "Jan" to "Nov" for 1..11, "Dec" for any other value.
const char* MonthAbbreviation(int month);
// "Sun" to "Sat" for 0..6 (0 = Sunday), by the day's remainder of 7.
const char* WeekdayAbbreviation(int dayOfWeek);

}  // namespace zv
