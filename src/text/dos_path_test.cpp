/*
 * Tests ResolveDosPath with a table of paths resolved in one fixed context, each run as a
 * separately named parameterized test. Further tests cover the length limit, a current directory
 * on a share, and a drive whose reported directory lies on another root.
 */
#include "text/dos_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace zv {
namespace {

struct PathCase {
  const char* name;
  const char* path;
  const char* want;  // nullptr: no full path
  // The buffer size passed to ResolveDosPath, terminator included.
  size_t size = 80;
};

// C: is the current drive; D: has a current directory of its own, E: is at
// its root, and no other drive exists.
DosPathContext Context(const std::string& current = "C:\\work\\timer") {
  return DosPathContext{current, [](char drive) -> std::optional<std::string> {
                          if (drive == 'D') return "D:\\data\\run";
                          if (drive == 'E') return "E:\\";
                          return std::nullopt;
                        }};
}

// A path with a root on any drive resolves without asking the context, so Q:\logs succeeds while
// Q:logs fails. C:\work\timer\logs is 18 characters, so it fits a size of 19 but not 18.
const PathCase CASES[] = {
    {"absolute on the current drive", "C:\\logs", "C:\\logs"},
    {"absolute on another drive", "D:\\logs", "D:\\logs"},
    {"absolute on a drive that does not exist", "Q:\\logs", "Q:\\logs"},
    {"lower-case drive letter", "d:\\logs", "D:\\logs"},
    {"slashes", "C:/logs/zv", "C:\\logs\\zv"},
    {"relative on another drive", "D:logs", "D:\\data\\run\\logs"},
    {"relative on a drive at its root", "E:logs", "E:\\logs"},
    {"relative on the current drive by letter", "c:logs", "C:\\work\\timer\\logs"},
    {"relative on a drive that does not exist", "Q:logs", nullptr},
    {"a bare drive is its current directory", "D:", "D:\\data\\run"},
    {"from the current drive's root", "\\logs", "C:\\logs"},
    {"relative", "logs", "C:\\work\\timer\\logs"},
    {"dot", ".", "C:\\work\\timer"},
    {"dots resolved", "..\\logs\\.\\x\\..", "C:\\work\\logs"},
    {"dots on another drive", "D:..\\..\\logs", "D:\\logs"},
    {"dots above the root", "..\\..\\..", nullptr},
    {"dots above another drive's root", "D:\\..", nullptr},
    {"the root", "\\", "C:\\"},
    {"a share", "\\\\server\\share\\logs", "\\\\server\\share\\logs"},
    {"a share without its name", "\\\\server", nullptr},
    {"dots above a share", "\\\\server\\share\\..", nullptr},
    {"just fits after resolving", "logs", "C:\\work\\timer\\logs", 19},
    {"too long after resolving", "logs", nullptr, 18},
};

class DosPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DosPathTest, Resolves) {
  const PathCase& c = GetParam();
  std::optional<std::string> got = ResolveDosPath(c.path, c.size, Context());
  if (c.want == nullptr) {
    // The message is streamed only when the expectation fails, and then got holds the unexpected
    // path.
    EXPECT_FALSE(got) << *got;
  } else {
    EXPECT_EQ(got.value_or("<none>"), c.want);
  }
}

// Test names may hold only letters, digits and underscores, so every other character of the
// description becomes '_'.
std::string CaseName(const ::testing::TestParamInfo<PathCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += (std::isalnum(static_cast<unsigned char>(*p)) != 0) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, DosPathTest, ::testing::ValuesIn(CASES), CaseName);

TEST(DosPathLengthTest, SeventyNineCharactersFitEightyDoNot) {
  // "C:\" plus 76 letters is 79 characters, which with the terminator fill 80; one more letter is
  // refused.
  const std::string fits = "C:\\" + std::string(76, 'a');
  EXPECT_EQ(ResolveDosPath(fits, 80, Context()).value_or("<none>"), fits);
  EXPECT_FALSE(ResolveDosPath(fits + "a", 80, Context()));
}

TEST(DosPathShareTest, ACurrentDirectoryOnAShareIsTheRootOfRootedPaths) {
  const DosPathContext context = Context("\\\\server\\share\\work");
  EXPECT_EQ(ResolveDosPath("logs", 80, context).value_or("<none>"),
            "\\\\server\\share\\work\\logs");
  // With the current directory on a share, a rooted path starts from \\server\share rather than
  // from a drive.
  EXPECT_EQ(ResolveDosPath("\\logs", 80, context).value_or("<none>"), "\\\\server\\share\\logs");
  EXPECT_EQ(ResolveDosPath("D:logs", 80, context).value_or("<none>"), "D:\\data\\run\\logs");
}

TEST(DosPathShareTest, AnotherDriveWhoseDirectoryIsOnAnotherRootIsRefused) {
  DosPathContext context = Context();
  // Every drive reports C:\elsewhere, so D:logs would land on drive C and is refused.
  context.driveDirectory = [](char) -> std::optional<std::string> { return "C:\\elsewhere"; };
  EXPECT_FALSE(ResolveDosPath("D:logs", 80, context));
}

}  // namespace
}  // namespace zv
