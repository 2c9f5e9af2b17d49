#include "run/options.h"

#include <optional>
#include <string_view>

namespace zv {
namespace {

Options Refuse(std::string why) {
  Options o;
  o.command = Command::Refused;
  o.error = std::move(why);
  return o;
}

// 1..LIST_MAX written in plain digits; nothing otherwise.
std::optional<int> ListCount(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > LIST_MAX) return std::nullopt;
  return n;
}

// "-5" is a number (to be refused as a count), not an option.
bool IsOption(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) return o;

  // --help and --version take nothing else.
  for (const std::string& arg : args) {
    if (arg != "--help" && arg != "--version") continue;
    if (args.size() > 1) return Refuse(arg + " takes no other argument");
    o.command = arg == "--help" ? Command::Help : Command::Version;
    return o;
  }

  std::optional<std::string> dir;
  std::optional<std::string> count;
  bool check = false, list = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--check" || arg == "--list") {
      if (check || list) return Refuse("--check and --list go one at a time");
      (arg == "--check" ? check : list) = true;
    } else if (arg == "--dir" || arg.rfind("--dir=", 0) == 0) {
      if (dir) return Refuse("--dir given twice");
      if (arg == "--dir") {
        if (i + 1 >= args.size()) return Refuse("--dir needs a directory");
        dir = args[++i];
      } else {
        dir = std::string(arg.substr(6));
      }
      if (dir->empty()) return Refuse("--dir needs a directory");
    } else if (!IsOption(arg)) {
      if (count) return Refuse("unexpected argument '" + std::string(arg) + "'");
      count = std::string(arg);
    } else {
      return Refuse("unknown option '" + std::string(arg) + "'");
    }
  }

  if (!check && !list) {
    if (dir) return Refuse("--dir goes with --check or --list");
    return Refuse("unexpected argument '" + *count + "'");
  }
  if (check && count) return Refuse("--check takes no number ('" + *count + "')");
  if (list && count) {
    std::optional<int> n = ListCount(*count);
    if (!n) return Refuse("--list takes a number of events from 1 to 1000, not '" + *count + "'");
    o.count = *n;
  }
  o.command = check ? Command::Check : Command::List;
  o.dir = dir.value_or(std::string());
  return o;
}

}  // namespace zv
