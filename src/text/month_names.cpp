/*
 * Gives three-letter names of months and weekdays, with out-of-range numbers still getting a name.
 */
#include "text/month_names.h"

namespace zv {

const char* MonthAbbreviation(int month) {
  static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov"};
  return month >= 1 && month <= 11 ? MONTHS[month - 1] : "Dec";
}

const char* WeekdayAbbreviation(int dayOfWeek) {
  static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // The second remainder brings negatives into range: -1 gives 6, "Sat".
  return DAYS[((dayOfWeek % 7) + 7) % 7];
}

}  // namespace zv
