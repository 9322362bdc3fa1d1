// The registry parse over files of growing size in the shapes that would show
// a parse slower than linear; Google Benchmark fits the complexity per shape.
#include <benchmark/benchmark.h>

#include <string>

#include "registry/registry_parse.h"
#include "registry_generated_files.h"
#include "registry_test_files.h"

namespace {

void ParseShape(benchmark::State& state, FileShape shape, bool utf16) {
  std::string text = GeneratedRegistry(shape, static_cast<size_t>(state.range(0)));
  if (utf16) text = Utf16File(text);
  for (auto _ : state) {
    RegistryDocument doc;
    RegistryParseError error;
    if (!ParseRegistry(text, &doc, &error)) state.SkipWithError("the generated file did not parse");
    benchmark::DoNotOptimize(doc);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

#define PARSE_SHAPE_BENCHMARK(label, shape, utf16)   \
  BENCHMARK_CAPTURE(ParseShape, label, shape, utf16) \
      ->RangeMultiplier(4)                           \
      ->Range(1 << 18, 1 << 22)                      \
      ->Unit(benchmark::kMillisecond)                \
      ->Complexity(benchmark::oN)

PARSE_SHAPE_BENCHMARK(many_values_in_one_key, FileShape::ManyValuesInOneKey, false);
PARSE_SHAPE_BENCHMARK(many_values_in_one_key_utf16, FileShape::ManyValuesInOneKey, true);
PARSE_SHAPE_BENCHMARK(many_sibling_keys, FileShape::ManySiblingKeys, false);
PARSE_SHAPE_BENCHMARK(one_value_over_many_lines, FileShape::OneValueOverManyLines, false);
PARSE_SHAPE_BENCHMARK(ever_deeper_keys, FileShape::EverDeeperKeys, false);
PARSE_SHAPE_BENCHMARK(one_key_in_many_sections, FileShape::OneKeyInManySections, false);

}  // namespace
