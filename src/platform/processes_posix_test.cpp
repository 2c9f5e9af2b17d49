/*
 * Checks OwnProcess and ProcessStartTime against what Linux itself reports: this process's id,
 * start time, boot id and host name, and a forked child whose chosen name holds blanks, brackets
 * and a "Z", seen running, killed but unreaped, and reaped.
 */
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fstream>
#include <string>

#include "platform/processes.h"

namespace zv {
namespace {

TEST(Processes, OwnIdentityIsWhatTheSystemSays) {
  const ProcessIdentity self = OwnProcess();
  EXPECT_EQ(self.pid, ::getpid());
  ASSERT_FALSE(self.started.empty());
  EXPECT_EQ(ProcessStartTime(self.pid), self.started);
  std::string boot;
  // The stream read stops at the newline, which OwnProcess strips too.
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  EXPECT_EQ(self.bootId, boot);
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(self.host, host);
}

// The start time is field 22, counted after the command's name, which the
// process chooses and which may hold blanks and brackets.
TEST(Processes, AnotherProcessesStartTimeWhateverItsName) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_NAME, "a) b 7 (c) Z");
    const std::string started = OwnProcess().started + "\n";
    (void)!::write(pipeFds[1], started.data(), started.size());
    ::pause();
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
  ::close(pipeFds[0]);
  // At least one digit and the newline.
  ASSERT_GT(n, 1);
  const std::string started(buffer, static_cast<size_t>(n) - 1);
  EXPECT_EQ(ProcessStartTime(child), started);
  // Ended but not yet reaped: no longer running.
  ::kill(child, SIGKILL);
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie, so its /proc entry stays, in state Z.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(ProcessStartTime(child), std::nullopt);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(ProcessStartTime(child), std::nullopt);
  // 1 << 40 is beyond any process id and is turned away before /proc is read.
  for (int64_t pid : {int64_t{0}, int64_t{-1}, int64_t{1} << 40})
    EXPECT_EQ(ProcessStartTime(pid), std::nullopt) << pid;
}

}  // namespace
}  // namespace zv
