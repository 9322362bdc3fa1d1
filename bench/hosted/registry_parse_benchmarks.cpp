// The registry parse over files of growing size in the shapes that would show
// a parse slower than linear; Google Benchmark fits the complexity per shape.
#include <benchmark/benchmark.h>

#include <string>

#include "registry/registry_edit.h"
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
PARSE_SHAPE_BENCHMARK(package_key_in_many_sections, FileShape::PackageKeyInManySections, false);
PARSE_SHAPE_BENCHMARK(key_deleted_and_made_anew, FileShape::KeyDeletedAndMadeAnew, false);

// One key deleted and made anew 300,000 times (28 MB): erased index
// slots are taken again, so this stays linear (105 ms here; 61 s when they were not).
void KeyMadeAnew300000Times(benchmark::State& state) {
  const std::string sample = GeneratedRegistry(FileShape::KeyDeletedAndMadeAnew, 41);
  const std::string pair = sample.substr(sample.find("[-"));
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  text.reserve(text.size() + pair.size() * 300000);
  for (int i = 0; i < 300000; ++i) text += pair;
  for (auto _ : state) {
    RegistryDocument doc;
    RegistryParseError error;
    if (!ParseRegistry(text, &doc, &error)) state.SkipWithError("the generated file did not parse");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(KeyMadeAnew300000Times)->Unit(benchmark::kMillisecond)->Iterations(1);

// Deleting the value every section of the repeated key sets: the edit and the
// kept parse brought up to date (every section cut, every range moved).
void DeleteValueOfEverySection(benchmark::State& state) {
  const std::string text =
      GeneratedRegistry(FileShape::PackageKeyInManySections, static_cast<size_t>(state.range(0)));
  RegistryDocument parsed;
  RegistryParseError error;
  if (!ParseRegistry(text, &parsed, &error))
    state.SkipWithError("the generated file did not parse");
  uint32_t key = parsed.model.FindSubkey(kLocalMachine, "SOFTWARE");
  key = parsed.model.FindSubkey(parsed.model.FindSubkey(key, "Uninstall"), "marlith");
  const uint32_t value = parsed.model.FindValue(key, "UninstallString");
  for (auto _ : state) {
    state.PauseTiming();
    RegistryDocument doc = parsed;
    state.ResumeTiming();
    RegistryEdit edit;
    if (!EditWithoutValue(doc, value, &edit) || !ApplyValueEdit(&doc, value, edit)) {
      state.SkipWithError("no memory for the edit");
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(DeleteValueOfEverySection)
    ->RangeMultiplier(4)
    ->Range(1 << 18, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
