#pragma once
// Text from outside (a file's content, a file name, the environment) made
// safe to write to a terminal, stderr or the log: nothing in it can move
// the cursor, end a line, or start an escape sequence.
#include <string>
#include <string_view>

namespace zv {

// `text` with every control shown instead of obeyed: C0 controls and DEL in
// caret form ("^[" for ESC, "^J" for a line end, "^?" for DEL), C1 controls
// written in UTF-8 as "\u009B", and each byte that is no part of valid UTF-8
// as "\xFF". Valid UTF-8 otherwise stays as it is.
std::string SafeText(std::string_view text);
// The same, appended to `out`.
void AppendSafeText(std::string& out, std::string_view text);

}  // namespace zv
