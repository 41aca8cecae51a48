#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/temp_directory.h"
#include "platform/signals.h"

namespace lumivane {
namespace {

std::string ReadAvailable(int fd) {
  char buffer[256];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// A printer that is a pipe to a print command: no reader yet means "not ready" (and no wait
// in the open), a reader takes the lines, and a reader that goes away stops the printer
// instead of ending the program.
TEST(FilePrinterTest, APipeWithoutAReaderIsNotReadyAndALostReaderStopsThePrinter) {
  TempDirectory dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string pipe = dir / "printer";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  InstallSignalHandlers();
  ::alarm(10);  // an open that blocks ends the test instead of hanging it

  FilePrinter printer(pipe);
  EXPECT_FALSE(printer.WriteLine("nobody reads"));

  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(printer.WriteLine("first"));
  EXPECT_EQ(ReadAvailable(reader), "first\n");

  ::close(reader);
  EXPECT_FALSE(printer.WriteLine("lost"));
  ::alarm(0);
}

TEST(FilePrinterTest, AFileGetsEveryLineAppended) {
  TempDirectory dir;
  ASSERT_FALSE(dir.Path().empty());
  WriteBytes(dir / "printer.txt", {'o', 'l', 'd', '\n'});
  {
    FilePrinter printer(dir / "printer.txt");
    EXPECT_TRUE(printer.WriteLine("one"));
    EXPECT_TRUE(printer.WriteLine(""));
  }
  const std::vector<uint8_t> bytes = ReadBytes(dir / "printer.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old\none\n\n");
  FilePrinter missing(dir / "no/printer.txt");
  EXPECT_FALSE(missing.WriteLine("x"));
}

}  // namespace
}  // namespace lumivane
