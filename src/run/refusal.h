#pragma once
// Why a run refused its settings or its schedule, in the words of --check:
// the errors the check finds in that file, as "FILE:LINE:COL: error: text"
// lines for stderr, so that the reason outlives the window.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "run/start_up.h"
#include "settings/settings.h"
#include "text/diagnostic.h"

namespace zv {

// At most this many findings are listed; a last line says how many more.
inline constexpr size_t REFUSAL_FINDINGS_SHOWN = 5;

// The errors among `findings` (in the order given: line order), as lines
// for stderr naming `file` (each with its line end, its text made safe for
// a terminal): the first REFUSAL_FINDINGS_SHOWN, then "FILE: … and N more".
class RefusalLines {
 public:
  explicit RefusalLines(std::string file) : file_(std::move(file)) {}
  void Add(const Diagnostic& finding);
  std::vector<std::string> Lines() const;

 private:
  std::string file_;
  std::vector<std::string> lines_;
  size_t more_ = 0;
};

// The check's errors for ZVTIMER.INI in `dir`, read through `reader`, the
// file named as `dir` shows it.
std::vector<std::string> SettingsRefusalLines(const WorkDir& dir, const FileReader& reader);
// The same for ZVTIMER.CFG, checked against the function keys of `settings`.
std::vector<std::string> ScheduleRefusalLines(const WorkDir& dir, const Settings& settings,
                                              const FileReader& reader);

// Why a start-up was refused, as lines for stderr: for settings or a
// schedule that broke their rules, the check's errors for that file
// (checked against the function keys of `settings`); else the file that
// failed with the system's reason, and the refusal's hints.
std::vector<std::string> StartRefusalLines(const WorkDir& dir, const StartRefusal& refusal,
                                           const Settings& settings, const FileReader& reader);

}  // namespace zv
