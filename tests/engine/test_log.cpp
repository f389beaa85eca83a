/*
 * Checks the log line formatter, the shared log output and the group of log files against exact
 * text and sizes. A message passed to logMessage goes to the current file and to a callback, and
 * the test compares what the two received. That output is set for the whole process by
 * setLogOutput, so a test that turns it on must turn it off again before it closes its file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KLog.h"

namespace {

std::string readAll(std::FILE* f) {
  // The stream was just written to, so it has to be flushed and repositioned before C stdio allows
  // reading from it.
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

void collect(void* user, const char* line) { static_cast<std::vector<std::string>*>(user)->push_back(line); }

TEST(LogLine, FormatsTimeAndCutsLongMessages) {
  char line[1024];
  // The count leaves out the terminator: 10 for the time and its separator, 23 for the message, 1
  // for the newline.
  EXPECT_EQ(formatLogLine(line, sizeof line, 9, 5, 3, "OpenGL: Context created"), 34u);
  EXPECT_STREQ(line, "09:05:03: OpenGL: Context created\n");

  const std::string big(2000, 'a');
  const size_t n = formatLogLine(line, sizeof line, 23, 59, 59, big.c_str());
  // A 1024-byte buffer holds 1023 characters and the terminator: 10 of prefix and 1013 of message,
  // so the newline is cut too.
  EXPECT_EQ(n, 1023u);
  EXPECT_EQ(std::strlen(line), 1023u);
  EXPECT_EQ(std::string(line).substr(0, 10), "23:59:59: ");
  EXPECT_EQ(std::string(line).find('\n'), std::string::npos);
  EXPECT_EQ(std::string(line + 10), std::string(1013, 'a'));
}

TEST(LogMessage, OffDoesNothingOnWritesFileAndCallback) {
  std::vector<std::string> lines;
  setLogOutput(nullptr);
  logMessage("OpenGL: Context created");  // off: no effect

  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  setLogOutput(f, collect, &lines);
  logMessage("Timer: SetThreadAffinityMask returned 0x%08X", 0x1Fu);
  const std::string big(2000, 'b');
  logMessage("%s", big.c_str());
  setLogOutput(nullptr);
  logMessage("after: not written");

  const std::string text = readAll(f);
  std::fclose(f);
  ASSERT_EQ(lines.size(), 2u);
  // The first eight characters are the time of day, which changes from run to run, so the
  // comparison starts after them.
  EXPECT_EQ(lines[0].substr(8), ": Timer: SetThreadAffinityMask returned 0x0000001F\n");
  EXPECT_EQ(lines[1].size(), 1023u);
  EXPECT_EQ(text, lines[0] + lines[1]);
  EXPECT_EQ(text.find("after"), std::string::npos);
}

TEST(LogFiles, ModeTwoOpensNothing) {
  KLogFiles none(2);
  EXPECT_EQ(none.infos(), nullptr);
  EXPECT_EQ(none.errors(), nullptr);
  EXPECT_EQ(none.fatals(), nullptr);
  EXPECT_EQ(none.debug(), nullptr);
}

TEST(LogFiles, ModeOneCreatesTheFourFiles) {
  for (const char* name : {"infos.log", "errors.log", "fatals.log", "debug.log"}) {
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    // Old contents make the later length of zero prove that opening the files empties them.
    std::fputs("old contents", f);
    std::fclose(f);
  }
  {
    KLogFiles files(1);
    EXPECT_NE(files.infos(), nullptr);
    EXPECT_NE(files.errors(), nullptr);
    EXPECT_NE(files.fatals(), nullptr);
    EXPECT_NE(files.debug(), nullptr);
  }
  for (const char* name : {"infos.log", "errors.log", "fatals.log", "debug.log"}) {
    std::FILE* f = std::fopen(name, "r");
    ASSERT_NE(f, nullptr) << name;
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), 0) << name << " was not emptied";
    std::fclose(f);
    std::remove(name);
  }
}

}  // namespace
