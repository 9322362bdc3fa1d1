// The key bytes of standard input, as `printf ... | marlun` sends them.
#include "terminal/stdin_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Describe(const std::vector<KeyAction>& actions) {
  std::string text;
  for (const KeyAction& action : actions) {
    if (!text.empty()) text += ' ';
    if (action.closeRequest) {
      text += "close";
      continue;
    }
    if (action.modifiers & kShift) text += "shift+";
    switch (action.virtualKey) {
      case VK_TAB: text += "tab"; break;
      case VK_RETURN: text += "enter"; break;
      case VK_SPACE: text += "space"; break;
      case VK_ESCAPE: text += "escape"; break;
      default: text += "?"; break;
    }
  }
  return text;
}

TEST(DecodeKeyBytes, MapsTheDialogsKeys) {
  const struct {
    const char* name;
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"carriage return", "\r", "enter"},
      {"line feed", "\n", "enter"},
      {"CR LF is two", "\r\n", "enter enter"},
      {"tab, back-tab", "\t\x1b[Z", "tab shift+tab"},
      {"escape alone", "\x1b", "escape"},
      {"escape then text", "\x1b[A", "escape"},
      {"a cut back-tab", "\x1b[", "escape"},
      {"space and Ctrl+C", " \x03", "space close"},
      {"other bytes pass", std::string("ab\0y\x7f", 5), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(DecodeKeyBytes(c.bytes.data(), c.bytes.size())), c.keys);
  }
}

// A read can end right after ESC [: the decoder must look at no byte past
// the buffer. The bytes sit in a heap block of exactly their size, so that
// AddressSanitizer sees a read of the next byte (a std::string has a NUL there).
TEST(DecodeKeyBytes, ReadsNothingPastABufferEndingInEscapeBracket) {
  for (const std::string& bytes :
       {std::string("\x1b["), std::string("\t\x1b["), std::string("\x1b")}) {
    SCOPED_TRACE(bytes.size());
    std::unique_ptr<char[]> exact(new char[bytes.size()]);
    bytes.copy(exact.get(), bytes.size());
    const std::string keys = Describe(DecodeKeyBytes(exact.get(), bytes.size()));
    EXPECT_EQ(keys.substr(keys.rfind("escape")), "escape");
  }
}

}  // namespace
