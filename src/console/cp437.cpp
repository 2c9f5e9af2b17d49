// The characters of code page 437 as Unicode: what a PC shows for each byte
// of its text screen, control bytes included (they have glyphs there).
#include <string_view>

#include "console/console.h"

namespace zv {
namespace {

// Sixteen characters a line, one line for each high nibble. Byte 0 shows as
// a blank on the PC, and 0xFF is the no-break space.
constexpr std::u32string_view CP437 =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(CP437.size() == 256);

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return CP437[byte]; }

}  // namespace zv
