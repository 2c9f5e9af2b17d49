/*
 * Tests TextFile reading and writing against a scratch directory, along with the directory helpers
 * it sits beside (ReplaceFileAtomically, DeleteFile, FindFirstFile, FullPath). The fixture gives
 * each test a ScratchDir and a FileFailure to receive open errors. ReadAllLines drives ReadLine
 * until it returns false and records Eof() after every read. Read tests write bytes to disk and
 * also feed the same bytes through FromBytes, so the streaming and in-memory paths must agree. A
 * testing::ReadFault reader and a zero RLIMIT_FSIZE stand in for failing disks.
 */
#include "dos/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "platform/files.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class TextFileTest : public ::testing::Test {
 protected:
  // Every line read with buffer size n, and the end-of-file indication
  // after each read, until a read returns false.
  struct Reads {
    // Each line exactly as ReadLine returned it, in order.
    std::vector<std::string> lines;
    // Parallel to `lines`: Eof() right after the read that returned that line.
    std::vector<bool> eofAfter;
    // Eof() after the read that returned false.
    bool eofAtEnd = false;
  };
  // The open failure is dropped here; a null file is reported by the EXPECT_NE in the other
  // overload.
  Reads ReadAllLines(const std::string& name, size_t n) const {
    FileFailure opening;
    return ReadAllLines(TextFile::Open(dir, name, OpenMode::Read, &opening), n);
  }
  static Reads ReadAllLines(std::unique_ptr<TextFile> f, size_t n) {
    Reads r;
    EXPECT_NE(f, nullptr);
    if (!f) return r;
    std::string line;
    while (f->ReadLine(line, n)) {
      r.lines.push_back(line);
      r.eofAfter.push_back(f->Eof());
      // Guards against a reader that never returns false, which would otherwise loop forever;
      // every case here has far fewer lines.
      if (r.lines.size() > 1000) break;
    }
    r.eofAtEnd = f->Eof();
    return r;
  }
  ScratchDir dir;
  FileFailure failure;
};

TEST_F(TextFileTest, ReadDecodesDosText) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t n;
    std::vector<std::string> lines;
    std::vector<bool> eofAfter;
  };
  // Worked example, "pieces of n - 1 characters": n = 4 allows 3 characters a read, giving "abc",
  // "def", then "g\n" with the CR dropped. "limit reached exactly at the end": "abc" with n = 4
  // stops at the limit without looking further, so Eof stays false until the next read returns
  // false. "long lines across the pieces": 65535 x's plus CR is exactly 65536 bytes, so the LF
  // arrives in the second 64 KiB piece. "Ctrl-Z in a later piece" puts it at offset 70000, also
  // past the first piece.
  const std::vector<Case> cases = {
      {"CR LF lines", "one\r\ntwo\r\n", 256, {"one\n", "two\n"}, {false, false}},
      {"last line without newline sets eof at once",
       "one\r\ntwo",
       256,
       {"one\n", "two"},
       {false, true}},
      {"every CR dropped, not only before LF", "a\rb\r\r\nc\r", 256, {"ab\n", "c"}, {false, true}},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", 256, {"one\n", "tw"}, {false, true}},
      {"Ctrl-Z right after a newline", "one\r\n\x1A", 256, {"one\n"}, {false}},
      {"empty lines", "\r\n\n", 256, {"\n", "\n"}, {false, false}},
      // Windows Notepad saves a UTF-8 byte-order mark in front of the text.
      {"byte-order mark at the start passed over",
       "\xEF\xBB\xBFone\r\ntwo\r\n",
       256,
       {"one\n", "two\n"},
       {false, false}},
      {"byte-order mark after the start is text",
       "one\n\xEF\xBB\xBFtwo\n",
       256,
       {"one\n", "\xEF\xBB\xBFtwo\n"},
       {false, false}},
      {"part of a mark is text", "\xEF\xBBx\n", 256, {"\xEF\xBBx\n"}, {false}},
      {"a mark and nothing else", "\xEF\xBB\xBF", 256, {}, {}},
      {"pieces of n - 1 characters",
       "abcdefg\r\n",
       4,
       {"abc", "def", "g\n"},
       {false, false, false}},
      {"newline exactly at the limit", "abc\n", 4, {"abc", "\n"}, {false, false}},
      // A read that stops at its limit has not looked past the last byte.
      {"limit reached exactly at the end", "abc", 4, {"abc"}, {false}},
      {"end reached before the limit", "abc", 5, {"abc"}, {true}},
      {"255 characters a read",
       std::string(300, 'x') + "\n",
       256,
       {std::string(255, 'x'), std::string(45, 'x') + "\n"},
       {false, false}},
      // The file is decoded in pieces of 64 KiB: lines, line ends and a
      // Ctrl-Z across their borders.
      {"long lines across the pieces",
       std::string(65535, 'x') + "\r\n" + std::string(70000, 'y') + "\r\n",
       200000,
       {std::string(65535, 'x') + "\n", std::string(70000, 'y') + "\n"},
       {false, false}},
      {"Ctrl-Z in a later piece",
       std::string(70000, 'x') + "\x1A" + "more\r\n",
       100000,
       {std::string(70000, 'x')},
       {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "T.TXT", c.bytes);
    Reads r = ReadAllLines("T.TXT", c.n);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.eofAfter, c.eofAfter);
    // Every case, whatever its last line, must end with Eof set once reads run out.
    EXPECT_TRUE(r.eofAtEnd);
    // The same bytes in memory read the same.
    Reads m = ReadAllLines(TextFile::FromBytes(c.bytes), c.n);
    EXPECT_EQ(m.lines, c.lines);
    EXPECT_EQ(m.eofAfter, c.eofAfter);
  }
}

TEST_F(TextFileTest, FailedReadLeavesLineAndRewindClearsEof) {
  // A byte-order mark in front, so the check after Rewind also shows the mark is passed over a
  // second time.
  WriteBytes(dir / "T.TXT", "\xEF\xBB\xBFonly\r\n");
  auto f = TextFile::Open(dir, "T.TXT", OpenMode::Read, &failure);
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_TRUE(f->ReadLine(line, 256));
  EXPECT_FALSE(f->Eof());
  // A sentinel value, so a read that returns false can be seen to leave `line` untouched.
  line = "kept";
  EXPECT_FALSE(f->ReadLine(line, 256));
  EXPECT_EQ(line, "kept");
  EXPECT_TRUE(f->Eof());
  EXPECT_FALSE(f->ReadLine(line, 256));  // stays at the end
  EXPECT_TRUE(f->Eof());

  // On a streaming file Rewind drops the decoded text, restores `remaining` to the size taken at
  // the open, seeks to 0 and sets atStart again.
  f->Rewind();
  EXPECT_FALSE(f->Eof());
  ASSERT_TRUE(f->ReadLine(line, 256));
  EXPECT_EQ(line, "only\n");
  EXPECT_TRUE(f->Close());
}

TEST_F(TextFileTest, AReadErrorPartwayIsNoEndOfTheFile) {
  // Lines of 100 characters: the failure comes in the middle of one, after
  // the first 64 KiB.
  std::string content;
  for (int i = 0; i < 1000; ++i)
    content += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
  WriteBytes(dir / "T.TXT", content);
  const testing::ReadFault fault("T.TXT", 64 * 1024);
  auto f = TextFile::Open(dir, "T.TXT", OpenMode::Read, &failure, fault);
  ASSERT_NE(f, nullptr);
  std::string line;
  size_t lines = 0;
  while (f->ReadLine(line, 256)) {
    ++lines;
    // Every line returned is whole: 98 letters and "\n", never a partial line from before the
    // fault.
    ASSERT_EQ(line.size(), 99u) << "no line cut short by the failure, line " << lines;
  }
  EXPECT_LT(lines, 656u);
  EXPECT_TRUE(f->ReadFailed());
  EXPECT_EQ(f->Failure().path, "T.TXT");
  // The failure text must be strerror(EIO), so the fault's failing read has to leave errno at EIO;
  // Failed keeps only the first failure.
  EXPECT_EQ(f->Failure().reason, std::strerror(EIO));

  // The line reader of hand-written files stops the same way.
  f = TextFile::Open(dir, "T.TXT", OpenMode::Read, &failure, fault);
  ASSERT_NE(f, nullptr);
  lines = 0;
  while (ReadPhysicalLine(*f, line, 254)) ++lines;
  EXPECT_LT(lines, 656u);
  EXPECT_TRUE(f->ReadFailed());
}

TEST_F(TextFileTest, PhysicalLinesAreReadWholeAndKeptToTheirHead) {
  struct Line {
    std::string kept;
    size_t length;
    bool terminated;
    bool operator==(const Line&) const = default;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  };
  // Exactly `keep` characters, the most a line can keep.
  const std::string x254(254, 'x');
  // Worked example, "255 characters and the line end...": the first read returns x254 + "y"
  // without "\n", so the head is cut to 254, the following "\n" is read as a piece, and length is
  // 255 + 1 = 256. In "no tail...", the first read takes 255 characters, the 37-character rest and
  // its "\n" are passed over, giving 293. "Ctrl-Z ends a long line": the text ends at the Ctrl-Z,
  // so the "\n" after it is never seen and the line counts as unterminated.
  const std::vector<Case> cases = {
      {"short lines as they are", "one\r\ntwo\r\n", {{"one\n", 4, true}, {"two\n", 4, true}}},
      {"254 characters and the line end fit",
       x254 + "\r\nb\n",
       {{x254 + "\n", 255, true}, {"b\n", 2, true}}},
      {"255 characters and the line end are one line, cut",
       x254 + "y\r\nb\n",
       {{x254 + "\n", 256, true}, {"b\n", 2, true}}},
      {"no tail becomes a line of its own",
       ";" + std::string(254, '-') + "******* 00:01 199 Y commented out job\r\nnext\r\n",
       {{";" + std::string(253, '-') + "\n", 255 + 37 + 1, true}, {"next\n", 5, true}}},
      {"a line far longer than any buffer",
       std::string(200000, 'z') + "\n",
       {{std::string(254, 'z') + "\n", 200001, true}}},
      {"last line without line end, short", "a\nlast", {{"a\n", 2, true}, {"last", 4, false}}},
      {"last line without line end, exactly 255",
       std::string(255, 'u'),
       {{std::string(254, 'u'), 255, false}}},
      {"last line without line end, longer",
       std::string(300, 'u'),
       {{std::string(254, 'u'), 300, false}}},
      {"Ctrl-Z ends a long line",
       std::string(300, 'v') + "\x1A\n",
       {{std::string(254, 'v'), 300, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "T.TXT", c.bytes);
    auto f = TextFile::Open(dir, "T.TXT", OpenMode::Read, &failure);
    ASSERT_NE(f, nullptr);
    std::vector<Line> got;
    std::string line;
    while (std::optional<PhysicalLine> read = ReadPhysicalLine(*f, line, 254)) {
      got.push_back({line, read->length, read->terminated});
      // Stops a runaway reader, as the cap in ReadAllLines does.
      if (got.size() > 100) break;
    }
    EXPECT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < std::min(got.size(), c.lines.size()); ++i) {
      EXPECT_EQ(got[i].kept, c.lines[i].kept) << i;
      EXPECT_EQ(got[i].length, c.lines[i].length) << i;
      EXPECT_EQ(got[i].terminated, c.lines[i].terminated) << i;
    }
  }
}

TEST_F(TextFileTest, EmptyFileReadsNothing) {
  // The first read finds nothing, returns false and sets Eof.
  WriteBytes(dir / "E.TXT", "");
  Reads r = ReadAllLines("E.TXT", 256);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.eofAtEnd);
}

TEST_F(TextFileTest, OpenModes) {
  // Open fails with nullptr and fills `failure` with the path and the system's reason.
  EXPECT_EQ(TextFile::Open(dir, "MISSING.TXT", OpenMode::Read, &failure), nullptr);
  EXPECT_EQ(failure.path, "MISSING.TXT");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
  std::filesystem::create_directory(dir / "ADIR");
  // A directory is refused both for reading (it is not a regular file) and for writing.
  EXPECT_EQ(TextFile::Open(dir, "ADIR", OpenMode::Read, &failure), nullptr);
  EXPECT_EQ(TextFile::Open(dir, "ADIR", OpenMode::Write, &failure), nullptr);
  // Writing into a missing directory fails rather than creating the directory.
  EXPECT_EQ(TextFile::Open(dir, "NODIR/X.TXT", OpenMode::Write, &failure), nullptr);

  // "wt" empties what was there and writes CR LF.
  WriteBytes(dir / "W.TXT", "old contents\r\n");
  auto w = TextFile::Open(dir, "W.TXT", OpenMode::Write, &failure);
  ASSERT_NE(w, nullptr);
  // Write only gathers encoded bytes in `pending`; they reach the disk at Close.
  EXPECT_TRUE(w->Write("a\nb\n"));
  EXPECT_TRUE(w->Close());
  EXPECT_EQ(ReadBytes(dir / "W.TXT"), "a\r\nb\r\n");

  // "at" creates when missing, then appends.
  for (int i = 0; i < 2; ++i) {
    auto a = TextFile::Open(dir, "A.TXT", OpenMode::Append, &failure);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Write("line\n"));
    EXPECT_TRUE(a->Close());
  }
  EXPECT_EQ(ReadBytes(dir / "A.TXT"), "line\r\nline\r\n");

  // "w+" empties, and reads back what it wrote after a rewind.
  WriteBytes(dir / "S.SEM", "stale\r\n");
  auto rw = TextFile::Open(dir, "S.SEM", OpenMode::ReadWrite, &failure);
  ASSERT_NE(rw, nullptr);
  std::string line;
  // "w+" starts empty, so nothing is read even though stale content was on disk.
  EXPECT_FALSE(rw->ReadLine(line, 256));
  EXPECT_TRUE(rw->Write("x\n"));
  // For ReadWrite, Rewind flushes `pending` and then reloads the file from disk, which is why the
  // written line can be read back.
  rw->Rewind();
  ASSERT_TRUE(rw->ReadLine(line, 256));
  EXPECT_EQ(line, "x\n");
  EXPECT_TRUE(rw->Close());
  EXPECT_EQ(ReadBytes(dir / "S.SEM"), "x\r\n");

  // A file open for reading takes no writes.
  auto r = TextFile::Open(dir, "W.TXT", OpenMode::Read, &failure);
  ASSERT_NE(r, nullptr);
  // A streaming file takes no writes: Write returns false before encoding anything.
  EXPECT_FALSE(r->Write("no\n"));
}

TEST_F(TextFileTest, DestructorWritesWhatWasNotClosed) {
  {
    // Outside Replace mode the destructor calls Close, which flushes the pending bytes.
    auto w = TextFile::Open(dir, "D.TXT", OpenMode::Write, &failure);
    ASSERT_NE(w, nullptr);
    w->Write("unclosed\n");
  }
  EXPECT_EQ(ReadBytes(dir / "D.TXT"), "unclosed\r\n");
}

// A file being replaced is never missing: readers see the old one until the
// new one is whole and renamed over it.
TEST_F(TextFileTest, AReplacementTakesThePlaceOfTheOldFileOnlyWhenClosedWhole) {
  // Sorted entry names of the directory, so a temporary lying beside the target is counted.
  auto names = [this] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir / "."))
      all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  };
  WriteBytes(dir / "EVENTS.TMP", "old\r\n");
  auto w = TextFile::Open(dir, "EVENTS.TMP", OpenMode::Replace, &failure);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Write("new\n"));
  // Flush sends the bytes to the temporary, so the target still holds its old content.
  ASSERT_TRUE(w->Flush());
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"), "old\r\n");
  // The temporary's name comes from TemporaryName, so it is counted here rather than named.
  EXPECT_EQ(names().size(), 2u);  // the old file and the new one beside it
  ASSERT_TRUE(w->Close());
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"), "new\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"EVENTS.TMP"});

  // Not closed (given up on the way): the old file stays, nothing beside it.
  {
    // The destructor closes and deletes the temporary before Close runs, so no rename happens.
    auto lost = TextFile::Open(dir, "EVENTS.TMP", OpenMode::Replace, &failure);
    ASSERT_NE(lost, nullptr);
    lost->Write("half\n");
  }
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"), "new\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"EVENTS.TMP"});

  // The rename fails: the failure names the file, and nothing is left.
  testing::PlantBusyDirectory(dir / "BUSY.TMP");
  auto busy = TextFile::Open(dir, "BUSY.TMP", OpenMode::Replace, &failure);
  ASSERT_NE(busy, nullptr);
  busy->Write("x\n");
  EXPECT_FALSE(busy->Close());
  EXPECT_EQ(busy->Failure().path, "BUSY.TMP");
  EXPECT_EQ(names(), (std::vector<std::string>{"BUSY.TMP", "EVENTS.TMP"}));
}

TEST_F(TextFileTest, CloseReportsWriteErrorsAndNamesTheFile) {
  // A file size limit of nothing makes every write fail, as a full disk does.
  struct rlimit old {};
  // The old limit is saved so it can be restored right after Close.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  auto w = TextFile::Open(dir, "FULL.TXT", OpenMode::Write, &failure);
  ASSERT_NE(w, nullptr);
  struct rlimit none = old;
  none.rlim_cur = 0;
  // The limit is lowered only after the open, so creating the file still succeeds.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  // Five bytes stay in `pending`, far below 64 KiB, so the first disk write is Close's flush.
  w->Write("lost\n");
  const bool closed = w->Close();
  // Restored before any check runs, so the limit does not reach later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(w->Failure().path, "FULL.TXT");
  EXPECT_EQ(w->Failure().reason, std::strerror(EFBIG));
}

TEST_F(TextFileTest, LargeFileRoundTripsQuickly) {
  // An expanded schedule of 90,000 event lines, written and read back.
  const std::string line = "1773208200 120 1 A subject of some length for the event list\n";
  auto start = std::chrono::steady_clock::now();
  auto w = TextFile::Open(dir, "EVENTS.TMP", OpenMode::Write, &failure);
  ASSERT_NE(w, nullptr);
  // Writes gather in `pending` and are flushed each time 64 KiB collects.
  for (int i = 0; i < 90000; ++i) ASSERT_TRUE(w->Write(line));
  ASSERT_TRUE(w->Close());
  // Each "\n" goes to disk as CR LF, one byte more per line.
  EXPECT_EQ(std::filesystem::file_size(dir / "EVENTS.TMP"), 90000 * (line.size() + 1));

  auto r = TextFile::Open(dir, "EVENTS.TMP", OpenMode::Read, &failure);
  ASSERT_NE(r, nullptr);
  std::string got;
  int count = 0;
  while (r->ReadLine(got, 256)) {
    // FAIL returns at the first mismatch instead of reporting up to 90000 failures.
    if (got != line) FAIL() << "line " << count << ": " << got;
    ++count;
  }
  EXPECT_EQ(count, 90000);
  // Generous even for a sanitizer build; a quadratic read would take minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(TextFileTest, ReplaceFileAtomically) {
  WriteBytes(dir / "LASTEVEN.DAT", "old\r\n");
  ::chmod((dir / "LASTEVEN.DAT").c_str(), 0640);
  // The replacement keeps the old file's 0640 mode, as checked below.
  ASSERT_TRUE(ReplaceFileAtomically(dir, "LASTEVEN.DAT", "new\n", &failure));
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), "new\r\n");
  struct stat st;
  ASSERT_EQ(::stat((dir / "LASTEVEN.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ASSERT_TRUE(ReplaceFileAtomically(dir, "FRESH.DAT", "x\n", &failure));
  EXPECT_EQ(ReadBytes(dir / "FRESH.DAT"), "x\r\n");

  // The target is a directory: the rename fails and nothing is left behind.
  testing::PlantBusyDirectory(dir / "BUSY.DAT");
  EXPECT_FALSE(ReplaceFileAtomically(dir, "BUSY.DAT", "y\n", &failure));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BUSY.DAT"));
  EXPECT_EQ(failure.path, "BUSY.DAT");
  // The reason comes from the failed rename onto a directory, and the failure names the target,
  // not the temporary.
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));

  EXPECT_FALSE(ReplaceFileAtomically(dir, "NODIR/X.DAT", "z\n", &failure));
  EXPECT_EQ(failure.path, "NODIR/X.DAT");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the three targets remain, so no failed or successful replace left a temporary behind.
  EXPECT_EQ(names, (std::vector<std::string>{"BUSY.DAT", "FRESH.DAT", "LASTEVEN.DAT"}));
}

// Another user may plant the old file in a shared directory, with any mode
// bits: the new file is the timer's own and keeps at most the old file's
// read and write bits, within the umask.
TEST_F(TextFileTest, ReplacedFileTakesNoPlantedModeBits) {
  struct Case {
    mode_t old;
    mode_t umask;
    mode_t expected;
  };
  // Worked example: old 06777 with umask 022 gives 0644, because the set-id, sticky and execute
  // bits are dropped and the read/write bits 0666 are masked by 022. Old 0666 with umask 077 gives
  // 0600. Old 0444 with umask 0 stays 0444, because write bits the old file lacked are not added.
  const Case cases[] = {
      {06777, 022, 0644}, {01777, 022, 0644}, {0755, 022, 0644},
      {0600, 022, 0600},  {0666, 077, 0600},  {0444, 0, 0444},
  };
  // umask returns the previous mask, which is restored after the loop.
  const mode_t saved = ::umask(0);
  for (const Case& c : cases) {
    ::umask(c.umask);
    WriteBytes(dir / "LASTEVEN.DAT", "old\r\n");
    ASSERT_EQ(::chmod((dir / "LASTEVEN.DAT").c_str(), c.old), 0);
    // As root, the planted file can be another user's, as in a shared
    // directory.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((dir / "LASTEVEN.DAT").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(ReplaceFileAtomically(dir, "LASTEVEN.DAT", "new\n", &failure));
    struct stat st;
    ASSERT_EQ(::stat((dir / "LASTEVEN.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected)
        << std::oct << "old " << c.old << " umask " << c.umask;
    // The new file belongs to the effective user, not to whoever owned the planted file.
    EXPECT_EQ(st.st_uid, ::geteuid());
    ::chmod((dir / "LASTEVEN.DAT").c_str(), 0600);
    ::unlink((dir / "LASTEVEN.DAT").c_str());
  }
  ::umask(saved);
}

TEST_F(TextFileTest, DeleteFile) {
  WriteBytes(dir / "ZVWAIT.SEM", "");
  // The first delete succeeds; a second finds nothing, and a directory is never deleted.
  EXPECT_TRUE(DeleteFile(dir, "ZVWAIT.SEM"));
  EXPECT_FALSE(Exists(dir / "ZVWAIT.SEM"));
  EXPECT_FALSE(DeleteFile(dir, "ZVWAIT.SEM"));
  std::filesystem::create_directory(dir / "DIR.SEM");
  EXPECT_FALSE(DeleteFile(dir, "DIR.SEM"));
}

TEST_F(TextFileTest, FindFirstFileMatchesDosWildcards) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string pattern;
    std::optional<std::string> found;
  };
  // Names are ordered by their upper-cased key, so "ZVABORT.1" comes before "zvabort.10", which
  // comes before "ZVABORT.2". When keys are equal, byte order breaks the tie: "ZVABORT.1" beats
  // "zvabort.1" because 'Z' sorts below 'z'. The name is returned as spelled on disk.
  const std::vector<Case> cases = {
      {"nothing there", {}, "ZVABORT.*", std::nullopt},
      {"any extension", {"ZVABORT.12"}, "ZVABORT.*", "ZVABORT.12"},
      {"no extension matches .*", {"ZVABORT"}, "ZVABORT.*", "ZVABORT"},
      {"case ignored, name as on disk", {"zvabort.12"}, "ZVABORT.*", "zvabort.12"},
      {"first in upper-cased order",
       {"ZVABORT.2", "zvabort.10", "ZVABORT.1"},
       "ZVABORT.*",
       "ZVABORT.1"},
      {"case tie broken by bytes", {"zvabort.1", "ZVABORT.1"}, "ZVABORT.*", "ZVABORT.1"},
      {"longer name is another file", {"ZVABORTX.1"}, "ZVABORT.*", std::nullopt},
      {"shorter name is another file", {"ZVABOR.1"}, "ZVABORT.*", std::nullopt},
      {"two dots is no DOS name", {"ZVABORT.1.BAK"}, "ZVABORT.*", std::nullopt},
      {"dotfiles are hidden", {".ZVABORT.1"}, "*.*", std::nullopt},
      {"question mark is one character", {"A1.TXT", "A12.TXT"}, "A?.TXT", "A1.TXT"},
      {"trailing question marks pad", {"A.TXT"}, "A??.TXT", "A.TXT"},
      {"star fills the rest of its part", {"ABC.TXT"}, "A*X.TXT", "ABC.TXT"},
      {"no dot in pattern wants no extension", {"ZVWAIT.SEM", "ZVWAIT"}, "ZVWAIT", "ZVWAIT"},
      {"exact name", {"ZVWAIT.SEM"}, "zvwait.sem", "ZVWAIT.SEM"},
      {"path in pattern not searched", {"ZVWAIT.SEM"}, "./ZVWAIT.SEM", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, so files from one case cannot match in another.
    ScratchDir sub;
    for (const auto& f : c.files) WriteBytes(sub / f, "");
    EXPECT_EQ(FindFirstFile(sub, c.pattern), c.found);
  }
}

TEST_F(TextFileTest, FindFirstFileSkipsDirectories) {
  std::filesystem::create_directory(dir / "ZVABORT.1");
  // A matching directory is skipped, and so is a symlink to one.
  EXPECT_EQ(FindFirstFile(dir, "ZVABORT.*"), std::nullopt);
  WriteBytes(dir / "ZVABORT.5", "");
  EXPECT_EQ(FindFirstFile(dir, "ZVABORT.*"), "ZVABORT.5");
  std::filesystem::create_symlink("ZVABORT.1", dir / "ZVABORT.0");  // a link to the directory
  EXPECT_EQ(FindFirstFile(dir, "ZVABORT.*"), "ZVABORT.5");
}

TEST_F(TextFileTest, FullPath) {
  // Relative paths are taken against the working directory's full path.
  const std::string base = std::filesystem::canonical(dir.path()).string();
  struct Case {
    std::string path;
    size_t size;
    std::optional<std::string> want;
  };
  // A size counts the terminator: "/abc" needs 5 and fits, "/abcd" needs 6 and does not.
  // Backslashes count as slashes, "." and ".." are resolved by text, and a path that climbs above
  // the root yields nothing. Paths that do not exist still resolve.
  const std::vector<Case> cases = {
      {"/var/log", 80, "/var/log"},
      {"\\var\\log\\", 80, "/var/log"},
      {"/a/./b/../c", 80, "/a/c"},
      {"/a//b", 80, "/a/b"},
      {"/", 80, "/"},
      {"/..", 80, std::nullopt},
      {"/a/../..", 80, std::nullopt},
      {"logs", 4096, base + "/logs"},
      {".\\logs\\..\\x", 4096, base + "/x"},
      {"", 4096, base},
      {"/abc", 5, "/abc"},  // four characters and the terminator fit
      {"/abcd", 5, std::nullopt},
      {"/not/there/at/all", 80, "/not/there/at/all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FullPath(dir, c.path, c.size), c.want);
  }
  // Climbing out of the working directory is fine up to the root.
  auto depth = static_cast<size_t>(std::count(base.begin(), base.end(), '/'));
  std::string up;
  for (size_t i = 0; i < depth; ++i) up += "../";
  EXPECT_EQ(FullPath(dir, up, 80), "/");
  EXPECT_EQ(FullPath(dir, up + "..", 80), std::nullopt);
}

}  // namespace
}  // namespace zv
