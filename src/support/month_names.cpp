/*
 * Three-letter month names: 1 to 11 index the table; any other number, 12 included, gives Dec.
 */
#include "support/month_names.h"

namespace zv {

const char* MonthAbbreviation(int month) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov"};
  return month >= 1 && month <= 11 ? kMonths[month - 1] : "Dec";
}

}  // namespace zv
