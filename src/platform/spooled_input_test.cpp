/*
 * Checks that an input stays readable from its start whether it came as a regular file, a pipe, a
 * FIFO or a device, and that failures report the right step and errno. Tests feed the input from a
 * second thread where a write or an open could block, then compare what the held descriptor and a
 * fresh open of the reported path give. Threads are joined before any assertion that could leave
 * the test, since destroying a joinable std::thread ends the program.
 */
#include "platform/spooled_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Starts at the descriptor's current offset and leaves it at the end. A read error ends the loop
// like an end of file, so it shows up as missing text.
std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Reads what a fresh open of the name gives, from its start.
std::string Reopened(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  // A marker instead of an empty string, so that a failed open cannot pass for an empty file.
  if (fd < 0) return "<cannot open>";
  std::string s = ReadAll(fd);
  close(fd);
  return s;
}

class SpooledInputTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/spool-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Clears the names the tests may have used; calls for names a test never made fail, and that is
  // ignored.
  void TearDown() override {
    unlink((dir + "/a.plt").c_str());
    unlink((dir + "/fifo").c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
};

TEST_F(SpooledInputTest, RegularFileIsUsedInPlace) {
  const std::string name = dir + "/a.plt";
  int w = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(w, "PA0,0;", 6), 6);
  close(w);
  SpooledInput in(name.c_str());
  EXPECT_EQ(in.Error(), 0);
  EXPECT_FALSE(in.Spooled());
  EXPECT_EQ(in.Path(), name);
  EXPECT_EQ(ReadAll(in.Descriptor()), "PA0,0;");
  // Borrowed, as the standard input is: a file of its own that opens again.
  int borrowed = open(name.c_str(), O_RDONLY);
  ASSERT_GE(borrowed, 0);
  SpooledInput copy(borrowed, "stdin");
  // Closed before the check, so the bytes can only come through the copy's own descriptor, which
  // its /proc/self/fd path names.
  close(borrowed);
  EXPECT_FALSE(copy.Spooled());
  EXPECT_EQ(Reopened(copy.Path()), "PA0,0;");
}

TEST_F(SpooledInputTest, PipeIsReadOnceAndCanBeReadAgain) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // More than the pipe holds, so that the writer must wait for the reader.
  std::string text;
  // Gives 188890 bytes: 5 fixed characters for each of 20000 items plus 88890 digits. With a
  // 65536-byte copy buffer that takes at least three reads.
  for (int i = 0; i < 20000; ++i) text += "PD" + std::to_string(i) + ",0;";
  std::thread writer([&] {
    for (size_t off = 0; off < text.size();) {
      ssize_t n = write(p[1], text.data() + off, text.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    // Closing the write end is what lets the reader see the end of the input.
    close(p[1]);
  });
  SpooledInput in(p[0], "/dev/stdin");
  writer.join();
  close(p[0]);
  ASSERT_EQ(in.Error(), 0);
  EXPECT_TRUE(in.Spooled());
  // Each open through /proc/self/fd starts at offset 0 with an offset of its own, so two full
  // reads leave the held descriptor still at the start.
  EXPECT_EQ(Reopened(in.Path()), text);
  EXPECT_EQ(Reopened(in.Path()), text);
  EXPECT_EQ(ReadAll(in.Descriptor()), text);
}

TEST_F(SpooledInputTest, FifoIsOpenedOnce) {
  const std::string name = dir + "/fifo";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  std::thread writer([&] {
    // Blocks until the reader opens the FIFO, just as the reader's open waits for this one.
    int w = open(name.c_str(), O_WRONLY);
    // A second open of the FIFO by the reader would find no writer and wait.
    if (w >= 0) {
      (void)!write(w, "SP1;", 4);
      close(w);
    }
  });
  SpooledInput in(name.c_str());
  writer.join();
  ASSERT_EQ(in.Error(), 0);
  EXPECT_TRUE(in.Spooled());
  EXPECT_EQ(Reopened(in.Path()), "SP1;");
}

TEST_F(SpooledInputTest, Failures) {
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  struct Case {
    std::string name;
    SpooledInput::Step step;
    int error;
  } cases[] = {
      {dir + "/missing", SpooledInput::Step::Open, ENOENT},
      {dir + "/sub", SpooledInput::Step::Open, EISDIR},
      // A regular file that cannot be read at its start: the reader finds out.
      {"/proc/self/mem", SpooledInput::Step::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpooledInput in(c.name.c_str());
    EXPECT_EQ(in.FailedStep(), c.step);
    EXPECT_EQ(in.Error(), c.error);
    // A descriptor must be there exactly when there is no error.
    EXPECT_EQ(in.Descriptor() >= 0, c.error == 0);
  }
}

TEST_F(SpooledInputTest, EndlessInputIsBounded) {
  std::atomic<long long> done{0};
  // The limit is 1048576 bytes. With full 65536-byte reads, 16 reach it exactly; the 17th exceeds
  // it and gives EFBIG before the count is stored, so done never passes the limit.
  SpooledInput in("/dev/zero", {nullptr, &done, 1 << 20});
  EXPECT_GT(done.load(), 0);
  EXPECT_LE(done.load(), 1 << 20);
  EXPECT_EQ(in.FailedStep(), SpooledInput::Step::Read);
  EXPECT_EQ(in.Error(), EFBIG);
  EXPECT_EQ(in.Descriptor(), -1);
}

TEST_F(SpooledInputTest, StopEndsAWaitForInput) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    usleep(50000);
    stop = true;
  });
  // Going by name gives an input with a stop. p[1] stays open and unwritten, so neither data nor
  // an end of input arrives and only the stop can end the wait.
  const std::string name = "/proc/self/fd/" + std::to_string(p[0]);
  SpooledInput in(name.c_str(), {&stop});
  stopper.join();
  close(p[0]);
  close(p[1]);
  EXPECT_EQ(in.FailedStep(), SpooledInput::Step::Read);
  EXPECT_EQ(in.Error(), ECANCELED);
}

TEST_F(SpooledInputTest, StopEndsAWaitForAFifoWriter) {
  const std::string name = dir + "/fifo";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    usleep(50000);
    stop = true;
  });
  SpooledInput in(name.c_str(), {&stop});
  stopper.join();
  // The failure belongs to Read, not Open: with a stop the FIFO opens at once without a writer,
  // and the waiting happens while spooling.
  EXPECT_EQ(in.FailedStep(), SpooledInput::Step::Read);
  EXPECT_EQ(in.Error(), ECANCELED);
}

TEST_F(SpooledInputTest, FifoWithAStopIsReadToItsEnd) {
  const std::string name = dir + "/fifo";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    usleep(20000);  // the reader is there first, waiting without blocking
    int w = open(name.c_str(), O_WRONLY);
    if (w >= 0) {
      (void)!write(w, "SP1;", 4);
      // The pause lets the reader find the FIFO empty while a writer still has it open, which must
      // not count as the end.
      usleep(20000);
      (void)!write(w, "PD1,1;", 6);
      close(w);
    }
  });
  std::atomic<long long> done{0};
  SpooledInput in(name.c_str(), {&stop, &done});
  writer.join();
  ASSERT_EQ(in.Error(), 0);
  EXPECT_EQ(Reopened(in.Path()), "SP1;PD1,1;");
  // 4 bytes from the first write and 6 from the second.
  EXPECT_EQ(done.load(), 10);
}

// A TMPDIR that is not there, or is a file, would fail every piped input: the
// spool goes to /tmp instead.
TEST_F(SpooledInputTest, SpoolsInTmpWhenTheTemporaryDirectoryIsUnusable) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv() below may invalidate the pointer; afterwards saved only tells whether
  // the variable was set.
  std::string keep = saved ? saved : "";
  const std::string file = dir + "/file";
  std::ofstream(file) << "x";
  for (const std::string& tmpdir : {dir + "/missing", file}) {
    SCOPED_TRACE(tmpdir);
    setenv("TMPDIR", tmpdir.c_str(), 1);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // Four bytes fit into the pipe, so no writer thread is needed.
    ASSERT_EQ(write(p[1], "SP1;", 4), 4);
    close(p[1]);
    SpooledInput in(p[0], "/dev/stdin");
    close(p[0]);
    EXPECT_EQ(in.Error(), 0);
    EXPECT_TRUE(in.Spooled());
    EXPECT_EQ(Reopened(in.Path()), "SP1;");
  }
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
