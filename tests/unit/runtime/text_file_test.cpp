/*
 * Tests reading the first line of a file, in one call through ReadFirstLine and step by step
 * through AssignFile, Reset, Read and CloseFile, and the texts IoErrorMessage gives for errno
 * values. MessageOf turns a thrown EInOutError into text, so failures are compared as strings.
 * Checks that need another user or a low descriptor limit run in a forked child, which keeps that
 * state out of the other tests. Descriptor counts taken before and after show whether files were
 * closed.
 */
#include "runtime/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "runtime/io_error.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;

// Runs the action and returns the message of the EInOutError it throws, or "no error" when it
// returns normally. Another type of exception passes through and fails the calling test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& e) {
    return e.Message();
  }
  return "no error";
}

// A listening Unix socket at a path, closed with the object.
class UnixSocket {
 public:
  explicit UnixSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, so the zeroed struct still ends the path
    // with a zero byte.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0)
      throw std::runtime_error("cannot make a socket at " + path);
  }
  ~UnixSocket() { ::close(fd_); }
  UnixSocket(const UnixSocket&) = delete;
  UnixSocket& operator=(const UnixSocket&) = delete;

 private:
  int fd_;
};

// Counts the entries of /proc/self/fd. The descriptor the iterator itself holds is among them, so
// the result is one too high each time; callers compare two counts, and the extra one cancels out.
std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(ReadFirstLine, TakesBytesUpToTheFirstLineEnd) {
  struct Case {
    const char* what;
    std::string content;
    std::string line;
  };
  const std::string megabyte(1 << 20, 'v');
  // 64 KiB is the longest line returned; what follows is cut off without an error.
  const std::string longest(64 * 1024, 'v');
  // In the zero byte case the literals are split so that the digit after \0 and the one after \x1a
  // do not become part of the escape.
  const Case cases[] = {
      {"line feed", "1.7.2\nnext line\n", "1.7.2"},
      {"carriage return and line feed", "1.7.2\r\nnext\r\n", "1.7.2"},
      {"lone carriage return", "5000\rrest", "5000"},
      {"no line end", "5000", "5000"},
      {"empty file", "", ""},
      {"leading line feed", "\n5000\n", ""},
      {"leading carriage return", "\r5000", ""},
      {"blanks and tabs kept", "  \t15000 \t\n", "  \t15000 \t"},
      {"zero byte and 0x1A are ordinary",
       "12\0"
       "3\x1a"
       "4\n"s,
       "12\0"
       "3\x1a"
       "4"s},
      {"bytes not converted", "\xd0\x9e\xff\xfe\n", "\xd0\x9e\xff\xfe"},
      {"the longest line", longest + "\nx", longest},
      {"a longer line is cut", longest + "w\nx", longest},
      {"a megabyte without a line end is cut", megabyte, longest},
      {"a megabyte before the line end is cut", megabyte + "\nx", longest},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Each case writes the same file again, and opening it for writing drops the previous content.
    EXPECT_EQ(ReadFirstLine(dir.Write("f", c.content)), c.line) << c.what;
  }
}

TEST(ReadFirstLine, FailuresCarryTheSystemReason) {
  TempDir dir;
  const std::string file = dir.Write("file", "x\n");
  std::filesystem::create_directory(dir / "directory");
  // The link targets are relative and so are looked up in the links' own directory: the first two
  // lead to each other without end, and the third names a file that is not created.
  std::filesystem::create_symlink("loop-b", dir / "loop-a");
  std::filesystem::create_symlink("loop-a", dir / "loop-b");
  std::filesystem::create_symlink("missing", dir / "dangling");
  // Neither a file nor a directory: each is refused as a directory is, and
  // none may block (a pipe without a writer would wait for good) or yield
  // bytes without end.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zeros");
  const UnixSocket socket(dir / "socket");
  struct Case {
    std::string path;
    const char* message;
  };
  // The path with the zero byte must not be cut there, or it would open the existing file. Reasons
  // without a text of their own show the errno in three digits: on Linux a link loop is 40, and a
  // name of 300 bytes, too long for a directory entry, is 36.
  const Case cases[] = {
      {dir / "missing", "File not found"},
      {dir / "dangling", "File not found"},
      {"", "File not found"},
      {file + "\0tail"s, "File not found"},
      {dir / "directory", "Access denied"},
      {dir / "pipe", "Access denied"},
      {dir / "zeros", "Access denied"},
      {dir / "socket", "Access denied"},
      {file + "/below", "Access denied"},
      {dir / "loop-a", "Unknown Run-Time error : 040"},
      {dir / std::string(300, 'n'), "Unknown Run-Time error : 036"},
  };
  // Counted after the setup, because the socket holds a descriptor of its own.
  const std::size_t before = OpenDescriptorCount();
  for (const Case& c : cases) {
    EXPECT_EQ(MessageOf([&] { ReadFirstLine(c.path); }), c.message) << c.path;
  }
  // The directory is opened before its read fails; it must be closed again.
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(ReadFirstLine, UnreadableFileIsAccessDeniedForOrdinaryUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a file nobody may read";
  TempDir dir;
  const std::string file = dir.Write("secret", "1.7.2\n");
  ::chmod(file.c_str(), 0000);
  // Root may read a file despite mode 0000, so the child gives up root before it reads. If that
  // fails, the returned text does not match and the test fails.
  const std::string message = InChild([&] {
    if (!BecomeNobody()) return std::string("cannot become nobody");
    return MessageOf([&] { ReadFirstLine(file); });
  });
  EXPECT_EQ(message, "Access denied");
}

TEST(ReadFirstLine, NoFreeDescriptorIsTooManyOpenFiles) {
  TempDir dir;
  const std::string file = dir.Write("f", "x");
  const std::string message = InChild([&] {
    const rlimit limit{16, 16};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
    // With a limit of 16 just descriptors 0 to 15 can exist. Duplicating standard input until dup
    // fails uses them up, so the open in ReadFirstLine finds none free.
    while (::dup(0) >= 0) {
    }
    return MessageOf([&] { ReadFirstLine(file); });
  });
  EXPECT_EQ(message, "Too many open files");
}

TEST(IoErrorMessage, MapsEachSystemReason) {
  // The unknown reasons are padded to three digits: EAGAIN is 11 on Linux and gives 011.
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {EACCES, "Access denied"},
      {EPERM, "Access denied"},
      {EISDIR, "Access denied"},
      {ENOTDIR, "Access denied"},
      {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},
      {EIO, "Disk Full"},
      {ELOOP, "Unknown Run-Time error : 040"},
      {EAGAIN, "Unknown Run-Time error : 011"},
      {ENXIO, "Unknown Run-Time error : 006"},
      {EOVERFLOW, "Unknown Run-Time error : 075"},
  };
  for (const auto& [errnum, message] : cases) EXPECT_EQ(IoErrorMessage(errnum), message) << errnum;
}

TEST(TextFile, StepsKeepTheirOrder) {
  TempDir dir;
  const std::string path = dir.Write("f", "first\nsecond\n");
  TextFile f;
  std::string line = "unchanged";
  // Without AssignFile and Reset both calls must fail, and the failed Read must leave the line
  // untouched.
  EXPECT_EQ(MessageOf([&] { Read(f, line); }), "File not open");
  EXPECT_EQ(MessageOf([&] { CloseFile(f); }), "File not open");
  EXPECT_EQ(line, "unchanged");

  AssignFile(f, path);
  Reset(f);
  EXPECT_TRUE(f.IsOpen());
  Read(f, line);
  EXPECT_EQ(line, "first");
  // Read stops in front of the line end, so a second Read finds the line empty.
  Read(f, line);
  EXPECT_EQ(line, "");
  CloseFile(f);
  EXPECT_FALSE(f.IsOpen());

  // One handle serves two files one after the other, as the start-up does.
  AssignFile(f, dir.Write("g", "5000\r\n"));
  Reset(f);
  Read(f, line);
  CloseFile(f);
  EXPECT_EQ(line, "5000");
}

TEST(TextFile, ClosesItsFileWhenDestroyed) {
  TempDir dir;
  const std::string path = dir.Write("f", "x");
  const std::size_t before = OpenDescriptorCount();
  {
    // CloseFile is left out on purpose: Reset takes one descriptor, and the destructor has to give
    // it back.
    TextFile f;
    AssignFile(f, path);
    Reset(f);
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
