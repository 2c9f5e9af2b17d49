#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

struct Case {
  std::vector<std::string> args;
  Command command;
  std::string dir;
  int count;
  std::string error;
};

TEST(Options, EachCommandAndWhatItTakes) {
  const Case cases[] = {
      {{}, Command::Run, "", LIST_DEFAULT, ""},
      {{"--help"}, Command::Help, "", LIST_DEFAULT, ""},
      {{"--version"}, Command::Version, "", LIST_DEFAULT, ""},
      {{"--check"}, Command::Check, "", LIST_DEFAULT, ""},
      {{"--check", "--dir", "/srv/timer"}, Command::Check, "/srv/timer", LIST_DEFAULT, ""},
      {{"--dir=/srv/timer", "--check"}, Command::Check, "/srv/timer", LIST_DEFAULT, ""},
      {{"--list"}, Command::List, "", 10, ""},
      {{"--list", "1"}, Command::List, "", 1, ""},
      {{"--list", "1000", "--dir", "x"}, Command::List, "x", 1000, ""},
      {{"--dir", "x", "--list", "25"}, Command::List, "x", 25, ""},
      // refused, each with its reason
      {{"--help", "--check"}, Command::Refused, "", LIST_DEFAULT, "--help takes no other argument"},
      {{"--list", "--version"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--version takes no other argument"},
      {{"--check", "--list"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--check and --list go one at a time"},
      {{"--check", "--check"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--check and --list go one at a time"},
      {{"--check", "5"}, Command::Refused, "", LIST_DEFAULT, "--check takes no number ('5')"},
      {{"--list", "0"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--list takes a number of events from 1 to 1000, not '0'"},
      {{"--list", "1001"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--list takes a number of events from 1 to 1000, not '1001'"},
      {{"--list", "-5"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--list takes a number of events from 1 to 1000, not '-5'"},
      {{"--list", "ten"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--list takes a number of events from 1 to 1000, not 'ten'"},
      {{"--list", "5", "6"}, Command::Refused, "", LIST_DEFAULT, "unexpected argument '6'"},
      {{"--dir", "x"}, Command::Refused, "", LIST_DEFAULT, "--dir goes with --check or --list"},
      {{"--check", "--dir"}, Command::Refused, "", LIST_DEFAULT, "--dir needs a directory"},
      {{"--check", "--dir="}, Command::Refused, "", LIST_DEFAULT, "--dir needs a directory"},
      {{"--check", "--dir", "a", "--dir", "b"},
       Command::Refused,
       "",
       LIST_DEFAULT,
       "--dir given twice"},
      {{"--check", "-x"}, Command::Refused, "", LIST_DEFAULT, "unknown option '-x'"},
      {{"run"}, Command::Refused, "", LIST_DEFAULT, "unexpected argument 'run'"},
      {{"--frobnicate"}, Command::Refused, "", LIST_DEFAULT, "unknown option '--frobnicate'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    Options o = ParseOptions(c.args);
    EXPECT_EQ(o.command, c.command) << shown;
    EXPECT_EQ(o.dir, c.dir) << shown;
    EXPECT_EQ(o.count, c.count) << shown;
    EXPECT_EQ(o.error, c.error) << shown;
  }
}

}  // namespace
}  // namespace zv
