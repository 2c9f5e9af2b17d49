#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

struct Case {
  std::vector<std::string> args;
  Command command;
  std::string dir{};
  int count = LIST_DEFAULT;
  bool strict = false;
};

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
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    Options o = ParseOptions(c.args);
    EXPECT_EQ(o.error, "") << shown;
    EXPECT_EQ(o.command, c.command) << shown;
    EXPECT_EQ(o.dir, c.dir) << shown;
    EXPECT_EQ(o.count, c.count) << shown;
    EXPECT_EQ(o.strict, c.strict) << shown;
  }
}

TEST(Options, RefusedWithWhatIsWrongAsWritten) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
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
      {{"--check", "-x"}, "unknown option '-x'"},
      {{"-hV"}, "unknown option '-hV'"},
      {{"run"}, "unexpected argument 'run'"},
      {{"--", "--check"}, "unexpected argument '--check'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1"}, "unknown option '--frob'"},
  };
  for (const auto& [args, error] : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    Options o = ParseOptions(args);
    EXPECT_EQ(o.command, Command::Refused) << shown;
    EXPECT_EQ(o.error, error) << shown;
  }
}

}  // namespace
}  // namespace zv
