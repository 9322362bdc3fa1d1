// The tail a GUI entry receives: the program name skipped by the quoting rule,
// then the blanks and control characters after it; the rest taken unchanged.
#include "command_line_tail.h"

#include <gtest/gtest.h>

namespace {

struct TailCase {
  const char* name;
  const char* commandLine;
  const char* tail;
};

TEST(CommandLineTail, SkipsTheProgramNameAndFollowingBlanks) {
  const TailCase cases[] = {
      {"plain", "marlun.exe C:\\Apps\\Marlith", "C:\\Apps\\Marlith"},
      {"quoted name", "\"C:\\Program Files\\marlun.exe\" C:\\Apps", "C:\\Apps"},
      {"quoted name, no blank", "\"a b.exe\"C:\\Apps", "C:\\Apps"},
      {"unclosed quote", "\"marlun.exe C:\\Apps", ""},
      {"name only", "marlun.exe", ""},
      {"empty", "", ""},
      {"blanks and controls skipped", "marlun.exe \t\r\n\x01 C:\\x", "C:\\x"},
      {"quotes and trailing blanks kept", "marlun.exe \"C:\\Apps\\M\"  ", "\"C:\\Apps\\M\"  "},
      {"inner blanks kept", "marlun.exe C:\\Program Files\\M", "C:\\Program Files\\M"},
      {"name ends at a control character", "marlun.exe\x05tail", "tail"},
      {"8-bit bytes are part of the name", "marl\xe9un.exe X", "X"},
  };
  for (const TailCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(CommandLineTail(row.commandLine), row.tail);
  }
}

}  // namespace
