// Placeholder expansion: the placeholder rules, and the length limit at the
// exact boundary of the buffer.
#include "path_template.h"

#include <gtest/gtest.h>

#include <string>

#include "run_context.h"

namespace {

struct ExpansionCase {
  const char* name;
  const char* templateText;
  const char* expected;
};

std::string Expand(const std::string& text, unsigned capacity, const std::string& install,
                   bool* ok) {
  std::string buffer(capacity, '#');
  buffer.replace(0, text.size() + 1, text.c_str(), text.size() + 1);
  *ok = ExpandPathTemplate(buffer.data(), capacity, install.c_str(), "C:\\WINDOWS\\SYSTEM32",
                           "C:\\WINDOWS");
  return std::string(buffer.c_str());
}

TEST(ExpandPathTemplate, ReplacesOnlyTheThreeLowerCasePlaceholders) {
  const ExpansionCase cases[] = {
      {"empty", "", ""},
      {"no percent", "C:\\plain\\path.txt", "C:\\plain\\path.txt"},
      {"install", "%i\\doc\\README.HTM", "C:\\Apps\\Marlith\\doc\\README.HTM"},
      {"system", "%s\\x.dll", "C:\\WINDOWS\\SYSTEM32\\x.dll"},
      {"windows alone", "%w", "C:\\WINDOWS"},
      {"upper case", "%I", "%I"},
      {"other letter", "%x", "%x"},
      {"two percents", "%%", "%%"},
      {"percent pair then i", "%%i", "%%i"},
      {"three", "%w;%s;%i", "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM32;C:\\Apps\\Marlith"},
      {"trailing percent", "%i\\100%", "C:\\Apps\\Marlith\\100%"},
      {"percent alone", "%", "%"},
  };
  for (const ExpansionCase& row : cases) {
    SCOPED_TRACE(row.name);
    bool ok = false;
    EXPECT_EQ(Expand(row.templateText, kPathBufferSize, "C:\\Apps\\Marlith", &ok), row.expected);
    EXPECT_TRUE(ok);
  }
}

TEST(ExpandPathTemplate, EmptyInstallDirectoryLeavesTheRest) {
  bool ok = false;
  EXPECT_EQ(Expand("%i\\data", kPathBufferSize, "", &ok), "\\data");
  EXPECT_TRUE(ok);
}

TEST(ExpandPathTemplate, AcceptsAtMostCapacityMinusOneCharacters) {
  // "%i\" + install directory: the expansion is install.size() + 1 characters.
  for (unsigned length : {517u, 518u, 519u}) {
    SCOPED_TRACE(length);
    const std::string install(length - 1, 'a');
    bool ok = false;
    const std::string result = Expand("%i\\", kPathBufferSize, install, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result.size(), length);
  }
  bool ok = true;
  const std::string tooLong(519, 'a');
  EXPECT_EQ(Expand("%i\\", kPathBufferSize, tooLong, &ok), "%i\\");
  EXPECT_FALSE(ok);
}

// A percent sign before any other letter stays as two characters and counts
// as two: beside a placeholder, 519 characters fit the 520 buffer and 520 don't.
TEST(ExpandPathTemplate, CountsAPercentPairAsTwoAtTheLimit) {
  const struct {
    const char* name;
    const char* templateText;
    unsigned installLength;
    bool fits;
  } cases[] = {
      {"pair after, 519", "%i%x", 517, true},
      {"pair after, 520", "%i%x", 518, false},
      {"pair before, 519", "%x%i", 517, true},
      {"pair before, 520", "%x%i", 518, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string install(row.installLength, 'a');
    std::string buffer(kPathBufferSize + 16, '#');
    buffer.replace(0, 5, row.templateText, 5);
    const bool ok = ExpandPathTemplate(buffer.data(), kPathBufferSize, install.c_str(), "", "");
    EXPECT_EQ(ok, row.fits);
    EXPECT_EQ(std::string(buffer.c_str()).size(), row.fits ? row.installLength + 2 : 4u);
    EXPECT_EQ(buffer.substr(kPathBufferSize), std::string(16, '#'));
  }
}

TEST(ExpandPathTemplate, NeverWritesPastTheCapacity) {
  // A buffer with a guard region after the capacity: a refused or accepted
  // expansion must leave the guard bytes alone.
  const std::string installs[] = {std::string(5, 'x'), std::string(300, 'y'),
                                  std::string(2000, 'z')};
  for (const std::string& install : installs) {
    for (unsigned capacity : {1u, 2u, 8u, 64u}) {
      SCOPED_TRACE(std::to_string(install.size()) + "/" + std::to_string(capacity));
      char buffer[80];
      std::fill(buffer, buffer + sizeof buffer, '#');
      buffer[0] = capacity > 3 ? '%' : '\0';
      if (capacity > 3) {
        buffer[1] = 'i';
        buffer[2] = '\0';
      }
      ExpandPathTemplate(buffer, capacity, install.c_str(), "", "");
      for (unsigned i = capacity; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
    }
  }
}

}  // namespace
