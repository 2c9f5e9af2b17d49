#include "text/safe_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace zv {

void AppendSafeText(std::string& out, std::string_view text) {
  // Each input byte gives at least one output byte, so this is a lower bound on the final size.
  out.reserve(out.size() + text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += text[pos++];
    } else if (byte < 0x20 || byte == 0x7F) {
      out += '^';
      // Flipping bit 0x40 turns LF (0x0A) into 'J' and NUL into '@'.
      out += static_cast<char>(byte ^ 0x40);  // ESC (0x1B) as "^[", DEL as "^?"
      ++pos;
    } else {
      char shown[8];
      const size_t length = Utf8SequenceLength(text.substr(pos));
      // Only the lead byte is shown as \x here, and the next byte is tried again on its own, so
      // "\xC3\xC3\xA9" keeps its é.
      if (length == 0) {
        std::snprintf(shown, sizeof shown, "\\x%02X", byte);
        out += shown;
        ++pos;
      } else if (byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0) {
        // U+0080..U+009F: a terminal may obey them as the 8-bit forms of ESC [
        // and its kind.
        std::snprintf(shown, sizeof shown, "\\u%04X",
                      static_cast<unsigned>(static_cast<unsigned char>(text[pos + 1])));
        out += shown;
        pos += length;
      } else {
        out.append(text.substr(pos, length));
        pos += length;
      }
    }
  }
}

std::string SafeText(std::string_view text) {
  std::string out;
  AppendSafeText(out, text);
  return out;
}

}  // namespace zv
