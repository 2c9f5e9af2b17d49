#pragma once
// The check of a schedule file for an operator: every rule the run applies,
// as an error at the line and column where it breaks, and warnings for what
// the run accepts but an operator almost never means. Findings are handed
// on as they are found, in the order of their lines, never printed here:
// a schedule of a million lines is checked without holding its findings.
#include "text/diagnostic.h"
#include "text/function_keys.h"

namespace zv {

class FileReader;
class WorkDir;
class TextFile;

// Reads the schedule from `file` the way the run does and checks it,
// handing each finding to `report`. `functionKeys` serve the warning about
// an event that ends with a function key's errorlevel. The result counts
// the findings and the event lines: the schedule lines that are neither
// comments nor short lines.
FileCheck CheckSchedule(TextFile& file, const FunctionKeyLevels& functionKeys,
                        const DiagnosticSink& report);
// The same for ZVTIMER.CFG in `dir`, read through `reader`; an error when
// it cannot be opened.
FileCheck CheckScheduleFile(const WorkDir& dir, const FunctionKeyLevels& functionKeys,
                            const DiagnosticSink& report, const FileReader& reader);

}  // namespace zv
