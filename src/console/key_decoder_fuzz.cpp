// The key decoder over arbitrary terminal input. The first byte says how
// many plan bytes follow; each plan byte cuts the next piece of the input
// (its low seven bits the length) and says whether the wait for more bytes
// runs out behind it (its high bit). The rest of the input is the bytes.
// The same bytes with the same timeouts must give the same keys however
// they are cut between the timeouts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

struct Piece {
  std::string_view bytes;
  bool timeoutAfter;
};

// Every 0 announces a scan code; every code is a byte.
void CheckCodes(const std::deque<int>& keys, std::string_view input) {
  for (size_t i = 0; i < keys.size(); ++i) {
    fuzz::Check(keys[i] >= 0 && keys[i] <= 255, "key code outside 0..255", input);
    if (keys[i] == 0) {
      fuzz::Check(i + 1 < keys.size(), "0 without a scan code", input);
      ++i;
      fuzz::Check(keys[i] >= 0 && keys[i] <= 255, "scan code outside 0..255", input);
    }
  }
}

void Settle(KeyDecoder& decoder, std::deque<int>& keys, std::string_view input) {
  decoder.Timeout(keys);
  fuzz::Check(!decoder.Pending(), "bytes still pending after a timeout", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  size_t planSize = std::min<size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
  std::string_view plan = input.substr(1, planSize);
  std::string_view bytes = input.substr(1 + planSize);

  std::vector<Piece> pieces;
  size_t pos = 0;
  for (char p : plan) {
    auto c = static_cast<unsigned char>(p);
    size_t length = std::min<size_t>(c & 0x7F, bytes.size() - pos);
    pieces.push_back({bytes.substr(pos, length), (c & 0x80) != 0});
    pos += length;
  }
  pieces.push_back({bytes.substr(pos), true});

  // Cut as planned.
  KeyDecoder cut;
  std::deque<int> cutKeys;
  // In one piece from each timeout to the next.
  KeyDecoder whole;
  std::deque<int> wholeKeys;
  std::string run;
  for (const Piece& piece : pieces) {
    cut.Feed(piece.bytes, cutKeys);
    run.append(piece.bytes);
    if (!piece.timeoutAfter) continue;
    Settle(cut, cutKeys, input);
    whole.Feed(run, wholeKeys);
    Settle(whole, wholeKeys, input);
    run.clear();
    fuzz::Check(cutKeys == wholeKeys, "keys depend on how the bytes were cut", input);
  }
  CheckCodes(cutKeys, input);
  return 0;
}
