// The parse takes time in proportion to the file: four times the bytes take
// about four times as long in every shape (a quadratic parse would take 16).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "registry_generated_files.h"
#include "registry_parse.h"
#include "registry_test_files.h"

namespace {

// The best of three parses, in seconds.
double ParseSeconds(const std::string& text) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    RegistryDocument doc;
    RegistryParseError error;
    const auto start = std::chrono::steady_clock::now();
    const bool parsed = ParseRegistry(text, &doc, &error);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(parsed) << error.line << ": " << error.reason;
    best = std::min(best, took.count());
  }
  return best;
}

TEST(RegistryScaling, ParseTimeGrowsInProportionToTheFile) {
  struct ShapeCase {
    const char* name;
    FileShape shape;
    bool utf16;
  };
  const ShapeCase cases[] = {
      {"many values in one key", FileShape::ManyValuesInOneKey, false},
      {"many values in one key, UTF-16", FileShape::ManyValuesInOneKey, true},
      {"many sibling keys", FileShape::ManySiblingKeys, false},
      {"one value over many lines", FileShape::OneValueOverManyLines, false},
      {"ever deeper keys", FileShape::EverDeeperKeys, false},
      {"one key in many sections", FileShape::OneKeyInManySections, false},
  };
  constexpr size_t kSmall = 1 << 20;
  for (const ShapeCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::string small = GeneratedRegistry(row.shape, kSmall);
    std::string large = GeneratedRegistry(row.shape, 4 * kSmall);
    if (row.utf16) {
      small = Utf16File(small);
      large = Utf16File(large);
    }
    const double smallSeconds = ParseSeconds(small);
    const double largeSeconds = ParseSeconds(large);
    EXPECT_LT(largeSeconds, 8 * smallSeconds + 0.005)
        << "1 MB: " << smallSeconds << " s, 4 MB: " << largeSeconds << " s";
  }
}

}  // namespace
