/*
 * Tests ParseOptions by tables. Each Case gives an argument list that must be taken and the
 * Options fields it should yield. Each Refusal gives arguments that must be refused and the exact
 * error text. ExpectTaken and ExpectRefused run a table, naming each failing case by its
 * arguments. The tables cover each command in each written form, the values of --dir and --list,
 * and how --strict, --json and --reload pair with the commands. They also cover unique long-option
 * prefixes and the candidates named for an ambiguous prefix or a slip.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

// Fields left out keep the defaults of Options (no directory, LIST_DEFAULT events, every flag
// off), so a case spells out only what its arguments change.
struct Case {
  std::vector<std::string> args;
  Command command;
  std::string dir{};
  int count = LIST_DEFAULT;
  bool strict = false;
  bool json = false;
  bool reload = false;
};

using Refusal = std::pair<std::vector<std::string>, std::string>;

// Joins the arguments with a blank after each, e.g. {"--list", "3"} gives "--list 3 ", so that a
// failed expectation names the case it came from.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += a + " ";
  return shown;
}

// Each field is compared on its own with EXPECT rather than ASSERT. One case then reports every
// field it gets wrong, and the later cases still run.
void ExpectTaken(std::span<const Case> cases) {
  for (const Case& c : cases) {
    Options o = ParseOptions(c.args);
    EXPECT_EQ(o.error, "") << Shown(c.args);
    EXPECT_EQ(o.command, c.command) << Shown(c.args);
    EXPECT_EQ(o.dir, c.dir) << Shown(c.args);
    EXPECT_EQ(o.count, c.count) << Shown(c.args);
    EXPECT_EQ(o.strict, c.strict) << Shown(c.args);
    EXPECT_EQ(o.json, c.json) << Shown(c.args);
    EXPECT_EQ(o.reload, c.reload) << Shown(c.args);
  }
}

// Only the command and the message are compared; no other field of a refused Options is checked.
void ExpectRefused(std::span<const Refusal> cases) {
  for (const auto& [args, error] : cases) {
    Options o = ParseOptions(args);
    EXPECT_EQ(o.command, Command::Refused) << Shown(args);
    EXPECT_EQ(o.error, error) << Shown(args);
  }
}

// The count of --list may be written as "--list=N", as the next argument, or before the option
// ("5", "--list"). The count may also come after "--", as "--list", "--", "7" gives 7. Arguments
// of --dir are taken verbatim even when they look like options.
TEST(Options, EachCommandInEachForm) {
  const Case cases[] = {
      {{}, Command::Run},
      {{"--help"}, Command::Help},
      {{"-h"}, Command::Help},
      {{"--version"}, Command::Version},
      {{"-V"}, Command::Version},
      {{"--check"}, Command::Check},
      {{"--check", "--strict"}, Command::Check, "", LIST_DEFAULT, true},
      {{"--strict", "--check"}, Command::Check, "", LIST_DEFAULT, true},
      {{"--check", "--dir", "/srv/timer"}, Command::Check, "/srv/timer"},
      {{"--dir=/srv/timer", "--check"}, Command::Check, "/srv/timer"},
      {{"--status"}, Command::Status},
      {{"--status", "--dir=/srv/timer"}, Command::Status, "/srv/timer"},
      {{"--list"}, Command::List, "", 10},
      {{"--list", "1"}, Command::List, "", 1},
      {{"--list=5"}, Command::List, "", 5},
      {{"5", "--list"}, Command::List, "", 5},
      {{"--list", "--", "7"}, Command::List, "", 7},
      {{"--list", "1000", "--dir", "x"}, Command::List, "x", 1000},
      {{"--dir", "x", "--list", "25"}, Command::List, "x", 25},
      // a run in another directory
      {{"--dir", "/srv/timer"}, Command::Run, "/srv/timer"},
      {{"--dir=/srv/timer"}, Command::Run, "/srv/timer"},
      {{"--"}, Command::Run},
      // --dir takes the next argument whatever it looks like
      {{"--dir", "--check"}, Command::Run, "--check"},
      {{"--dir", "-h", "--check"}, Command::Check, "-h"},
      {{"--check", "--dir=a=b"}, Command::Check, "a=b"},
      // JSON for each of the three commands, in any place
      {{"--list", "3", "--json"}, Command::List, "", 3, false, true},
      {{"--js", "--list=2"}, Command::List, "", 2, false, true},
      {{"--json", "--status"}, Command::Status, "", LIST_DEFAULT, false, true},
      {{"--reload"}, Command::Run, "", LIST_DEFAULT, false, false, true},
      {{"--dir", "x", "--rel"}, Command::Run, "x", LIST_DEFAULT, false, false, true},
      {{"--check", "--json", "--strict"}, Command::Check, "", LIST_DEFAULT, true, true},
  };
  ExpectTaken(cases);
}

// A message names an option as it was written, e.g. "-h" rather than "--help", and quotes the
// offending value. Two commands are named in the order given, so "--check", "--list" and
// "--list=3", "--check" read differently. --list takes 1 to 1000 inclusive: "0", "1001", "-5", ""
// and "ten" all give the same text.
TEST(Options, RefusedWithWhatIsWrongAsWritten) {
  const Refusal cases[] = {
      {{"--help", "--check"}, "--help takes no other argument"},
      {{"-h", "--check"}, "-h takes no other argument"},
      {{"--list", "--version"}, "--version takes no other argument"},
      {{"--check", "--list"}, "--check and --list go one at a time"},
      {{"--list=3", "--check"}, "--list and --check go one at a time"},
      {{"--check", "-V"}, "-V takes no other argument"},
      {{"--check", "--check"}, "--check given twice"},
      {{"--list", "20", "--list", "3"}, "--list given twice"},
      {{"--list=20", "--list=3"}, "--list given twice"},
      {{"--check", "5"}, "--check takes no argument ('5')"},
      {{"--status", "now"}, "--status takes no argument ('now')"},
      {{"--status", "--check"}, "--status and --check go one at a time"},
      {{"--status", "--strict"}, "--strict goes with --check"},
      {{"--check", "extra"}, "--check takes no argument ('extra')"},
      {{"--check=yes"}, "--check takes no value ('--check=yes')"},
      {{"--help=all"}, "--help takes no value ('--help=all')"},
      {{"--list", "0"}, "--list takes a number of events from 1 to 1000, not '0'"},
      {{"--list=0"}, "--list takes a number of events from 1 to 1000, not '0'"},
      {{"--list="}, "--list takes a number of events from 1 to 1000, not ''"},
      {{"--list", "1001"}, "--list takes a number of events from 1 to 1000, not '1001'"},
      {{"--list", "-5"}, "--list takes a number of events from 1 to 1000, not '-5'"},
      {{"--list", "ten"}, "--list takes a number of events from 1 to 1000, not 'ten'"},
      {{"--list", "5", "6"}, "unexpected argument '6'"},
      {{"--list=5", "6"}, "unexpected argument '6'"},
      {{"--check", "--dir"}, "--dir needs a directory"},
      {{"--dir"}, "--dir needs a directory"},
      {{"--check", "--dir="}, "--dir needs a directory"},
      {{"--check", "--dir", "a", "--dir", "b"}, "--dir given twice"},
      {{"--strict"}, "--strict goes with --check"},
      {{"--list", "--strict"}, "--strict goes with --check"},
      {{"--json"}, "--json goes with --check, --list or --status"},
      {{"--dir", "x", "--json"}, "--json goes with --check, --list or --status"},
      {{"--list", "--json=yes"}, "--json takes no value ('--json=yes')"},
      {{"--json", "--help"}, "--help takes no other argument"},
      {{"--reload", "--status"}, "--reload goes with a run, not with --status"},
      {{"--check", "--reload"}, "--reload goes with a run, not with --check"},
      {{"--reload=yes"}, "--reload takes no value ('--reload=yes')"},
      {{"--check", "-x"}, "unknown option '-x'"},
      {{"-hV"}, "unknown option '-hV'"},
      {{"run"}, "unexpected argument 'run'"},
      {{"--", "--check"}, "unexpected argument '--check'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1"}, "unknown option '--frob'"},
  };
  ExpectRefused(cases);
}

// A long option may be cut to any prefix that only one option starts with. "--di" still takes the
// next argument as the directory, even "--he".
TEST(Options, LongOptionsByAUniquePrefix) {
  const Case cases[] = {
      {{"--stat"}, Command::Status},
      {{"--ver"}, Command::Version},
      {{"--h"}, Command::Help},
      {{"--c", "--str"}, Command::Check, "", LIST_DEFAULT, true},
      {{"--d", "/srv/timer", "--li=3"}, Command::List, "/srv/timer", 3},
      {{"4", "--l", "--di=x"}, Command::List, "x", 4},
      // the value of a prefix of --dir is taken whatever it looks like
      {{"--di", "--he", "--stat"}, Command::Status, "--he"},
  };
  ExpectTaken(cases);
}

// A prefix shared by several options is refused with each candidate named. An unknown name is
// offered the options within two edits of it: a swap of two letters, as in "--lsit", and a single
// dash, as in "-check", stay within reach. "--dirxyz", three letters past --dir, gets no
// suggestion. A prefix that was taken shows up in later messages under its full name.
TEST(Options, AmbiguousPrefixesAndSlipsNameTheCandidates) {
  const Refusal cases[] = {
      {{"--st"}, "ambiguous option '--st': could be '--status' or '--strict'"},
      {{"--check", "--s=1"}, "ambiguous option '--s': could be '--status' or '--strict'"},
      {{"--chek"}, "unknown option '--chek' (did you mean '--check'?)"},
      {{"--chekc"}, "unknown option '--chekc' (did you mean '--check'?)"},
      {{"-check"}, "unknown option '-check' (did you mean '--check'?)"},
      {{"--lsit=5"}, "unknown option '--lsit' (did you mean '--list'?)"},
      {{"--check", "--stirct"}, "unknown option '--stirct' (did you mean '--strict'?)"},
      {{"--versoin", "--check"}, "unknown option '--versoin' (did you mean '--version'?)"},
      {{"--sict"}, "unknown option '--sict' (did you mean '--list' or '--strict'?)"},
      // two edits at most
      {{"--dirxy"}, "unknown option '--dirxy' (did you mean '--dir'?)"},
      {{"--dirxyz"}, "unknown option '--dirxyz'"},
      // a prefix is named by the option it stands for
      {{"--stat", "--check"}, "--status and --check go one at a time"},
      {{"--he", "--check"}, "--help takes no other argument"},
      {{"--ver=1"}, "--version takes no value ('--ver=1')"},
      {{"--li=3", "--l"}, "--list given twice"},
  };
  ExpectRefused(cases);
}

}  // namespace
}  // namespace zv
