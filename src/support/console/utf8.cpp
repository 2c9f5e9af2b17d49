// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/console/utf8.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
size_t Utf8SequenceLength(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
size_t Utf8Length(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
std::string_view Utf8Head(std::string_view text, size_t count) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
