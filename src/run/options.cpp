#include "run/options.h"

#include <optional>
#include <string_view>

#include "text/chars.h"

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

// "-5" is a number (to be refused as a count), not an option; "-" alone is
// an argument too, as in GNU tools.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-' && !IsDigit(arg[1]); }

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// An option as the parser sees it: its long name and, when written
// "--name=value", the value.
struct Spelled {
  std::string_view name;
  std::optional<std::string_view> value;
};

Spelled Spell(std::string_view arg) {
  if (arg == "-h") return {"--help", std::nullopt};
  if (arg == "-V") return {"--version", std::nullopt};
  if (arg.substr(0, 2) != "--") return {arg, std::nullopt};
  const size_t eq = arg.find('=');
  if (eq == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  // --help and --version take nothing else.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (arg == "--dir") ++i;  // its value, whatever it looks like
    if (arg != "--help" && arg != "-h" && arg != "--version" && arg != "-V") continue;
    if (args.size() > 1) return Refuse(arg + " takes no other argument");
    o.command = Spell(arg).name == "--help" ? Command::Help : Command::Version;
    return o;
  }

  std::optional<std::string_view> command;  // as written: "-h", "--list", ...
  std::optional<std::string> dir;
  std::optional<std::string> count;
  bool strict = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !IsOption(arg)) {
      // The one argument that is no option is --list's number, wherever it
      // stands.
      if (count) return Refuse("unexpected argument " + Quote(arg));
      count = std::string(arg);
      continue;
    }
    const Spelled option = Spell(arg);
    const std::string_view name = option.name;
    const bool takesValue = name == "--dir" || name == "--list";
    const bool known = takesValue || name == "--help" || name == "--version" || name == "--check" ||
                       name == "--status" || name == "--strict";
    if (!known) return Refuse("unknown option " + Quote(name));
    if (option.value && !takesValue)
      return Refuse(std::string(name) + " takes no value (" + Quote(arg) + ")");

    if (name == "--dir") {
      if (dir) return Refuse("--dir given twice");
      if (option.value) {
        dir = std::string(*option.value);
      } else if (i + 1 < args.size()) {
        dir = args[++i];  // whatever it looks like, as GNU tools take it
      } else {
        return Refuse("--dir needs a directory");
      }
      if (dir->empty()) return Refuse("--dir needs a directory");
      continue;
    }
    if (name == "--strict") {
      strict = true;
      continue;
    }
    const std::string_view written = option.value ? name : arg;
    if (command) {
      if (Spell(*command).name == name) return Refuse(std::string(name) + " given twice");
      return Refuse(std::string(*command) + " and " + std::string(written) + " go one at a time");
    }
    command = written;
    if (name == "--list" && option.value) {
      if (count) return Refuse("unexpected argument " + Quote(*count));
      count = std::string(*option.value);
    }
  }

  const std::string_view given = command ? Spell(*command).name : std::string_view();
  if (strict && given != "--check") return Refuse("--strict goes with --check");
  if (count && given != "--list") {
    if (given == "--check" || given == "--status")
      return Refuse(std::string(given) + " takes no argument (" + Quote(*count) + ")");
    return Refuse("unexpected argument " + Quote(*count));
  }
  if (count) {
    std::optional<int> n = ListCount(*count);
    if (!n) return Refuse("--list takes a number of events from 1 to 1000, not " + Quote(*count));
    o.count = *n;
  }
  o.command = given == "--check"    ? Command::Check
              : given == "--list"   ? Command::List
              : given == "--status" ? Command::Status
                                    : Command::Run;
  o.strict = strict;
  o.dir = dir.value_or(std::string());
  return o;
}

}  // namespace zv
