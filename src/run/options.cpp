#include "run/options.h"

#include <algorithm>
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

// Every long option, in the order the candidates of an ambiguous prefix
// are named.
constexpr std::string_view LONG_OPTIONS[] = {"--check",  "--dir",    "--help",
                                             "--json",   "--list",   "--reload",
                                             "--status", "--strict", "--version"};

// An option as written: its name and, when written "--name=value", the
// value.
struct Spelled {
  std::string_view name;
  std::optional<std::string_view> value;
};

Spelled Spell(std::string_view arg) {
  if (arg.substr(0, 2) != "--") return {arg, std::nullopt};
  const size_t eq = arg.find('=');
  if (eq == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// How many single-character insertions, deletions, substitutions and swaps
// of neighbours turn one text into the other: a typing slip is one.
size_t EditDistance(std::string_view a, std::string_view b) {
  // rows[i][j]: the distance between the first i of a and the first j of b.
  std::vector<std::vector<size_t>> rows(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) rows[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) rows[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      rows[i][j] = std::min({rows[i - 1][j] + 1, rows[i][j - 1] + 1, rows[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        rows[i][j] = std::min(rows[i][j], rows[i - 2][j - 2] + 1);
    }
  }
  return rows[a.size()][b.size()];
}

// "'--a'", "'--a' or '--b'", "'--a', '--b' or '--c'".
std::string Alternatives(const std::vector<std::string_view>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += Quote(names[i]);
  }
  return text;
}

// The options a mistyped name is closest to, within two edits; none when
// every option is further.
std::vector<std::string_view> Closest(std::string_view name) {
  constexpr size_t MOST_EDITS = 2;
  size_t best = MOST_EDITS;
  std::vector<std::string_view> closest;
  for (std::string_view option : LONG_OPTIONS) {
    const size_t distance = EditDistance(name, option);
    if (distance > best) continue;
    if (distance < best) {
      best = distance;
      closest.clear();
    }
    closest.push_back(option);
  }
  return closest;
}

// The long option a written name stands for: the short forms, a long name
// in full, or a prefix of exactly one long name, as GNU tools take them.
// Otherwise `error` says why none.
struct Resolved {
  std::string_view name;
  std::string error;
};

Resolved Resolve(std::string_view name) {
  if (name == "-h") return {"--help", ""};
  if (name == "-V") return {"--version", ""};
  std::vector<std::string_view> candidates;
  // "--" alone is no prefix: it ends the options, and "--=x" names nothing.
  if (name.size() > 2 && name.substr(0, 2) == "--") {
    for (std::string_view option : LONG_OPTIONS) {
      if (option == name) return {option, ""};
      if (option.substr(0, name.size()) == name) candidates.push_back(option);
    }
  }
  if (candidates.size() == 1) return {candidates.front(), ""};
  if (candidates.size() > 1)
    return {"", "ambiguous option " + Quote(name) + ": could be " + Alternatives(candidates)};
  std::string error = "unknown option " + Quote(name);
  const std::vector<std::string_view> closest = Closest(name);
  if (!closest.empty()) error += " (did you mean " + Alternatives(closest) + "?)";
  return {"", error};
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  // --help and --version take nothing else.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (!IsOption(arg) || Spell(arg).value) continue;
    const Resolved option = Resolve(arg);
    if (option.name == "--dir") ++i;  // its value, whatever it looks like
    if (option.name != "--help" && option.name != "--version") continue;
    // A short form is named as written, a long one in full.
    const std::string shown(arg.substr(0, 2) == "--" ? option.name : arg);
    if (args.size() > 1) return Refuse(shown + " takes no other argument");
    o.command = option.name == "--help" ? Command::Help : Command::Version;
    return o;
  }

  std::optional<std::string_view> command;  // the long name: "--list", ...
  std::optional<std::string> dir;
  std::optional<std::string> count;
  bool strict = false;
  bool json = false;
  bool reload = false;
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
    const Resolved resolved = Resolve(option.name);
    if (!resolved.error.empty()) return Refuse(resolved.error);
    const std::string_view name = resolved.name;
    const bool takesValue = name == "--dir" || name == "--list";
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
    if (name == "--json") {
      json = true;
      continue;
    }
    if (name == "--reload") {
      reload = true;
      continue;
    }
    if (command) {
      if (*command == name) return Refuse(std::string(name) + " given twice");
      return Refuse(std::string(*command) + " and " + std::string(name) + " go one at a time");
    }
    command = name;
    if (name == "--list" && option.value) {
      if (count) return Refuse("unexpected argument " + Quote(*count));
      count = std::string(*option.value);
    }
  }

  const std::string_view given = command.value_or(std::string_view());
  if (strict && given != "--check") return Refuse("--strict goes with --check");
  if (json && given != "--check" && given != "--list" && given != "--status")
    return Refuse("--json goes with --check, --list or --status");
  if (reload && !given.empty())
    return Refuse("--reload goes with a run, not with " + std::string(given));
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
  o.json = json;
  o.reload = reload;
  o.dir = dir.value_or(std::string());
  return o;
}

}  // namespace zv
