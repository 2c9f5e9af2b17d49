#include "run/service_status.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/service_manager.h"
#include "schedule/event_line.h"
#include "text/month_names.h"
#include "text/safe_text.h"

namespace zv {

// The subject and the message come from the operator's files: a line end
// in them would start a line of the manager's own, so their controls are
// shown, not passed on.

void TellPlan(const TimerRun& run) {
  ServiceManager* manager = run.env.serviceManager;
  if (manager == nullptr) return;
  const Event& event = run.nextEvent;
  const DosDateTime at = ClockValueToLocal(event.time);
  char when[40];
  std::snprintf(when, sizeof when, " at %s %02d:%02d (exit %d)", WeekdayAbbreviation(at.dayOfWeek),
                at.hour, at.minute, event.Errorlevel() & 0xFF);
  manager->Notify("READY=1\nSTATUS=Waiting for " + SafeText(event.subject) + when + "\n");
}

void TellEnding(const TimerRun& run, std::string_view message) {
  ServiceManager* manager = run.env.serviceManager;
  if (manager == nullptr) return;
  const size_t first = message.find_first_not_of(' ');
  const size_t last = message.find_last_not_of(' ');
  const std::string_view text =
      first == std::string_view::npos ? "" : message.substr(first, last - first + 1);
  manager->Notify("STATUS=" + SafeText(text) + "\n");
}

}  // namespace zv
