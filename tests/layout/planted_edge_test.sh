#!/usr/bin/env bash
# Plants a registry/ -> windowing/ use in a copy of platform/hosted and its
# built objects, and a removal/ -> registry/ use (the engine reaching past the
# seam into the stand-in) in a copy of removal/, and expects
# scripts/check-hosted-layout to refuse each: a call through a declaration of
# its own (which compiles and links), an include (which the using folder's
# include directories don't even let compile), and the used folder's include
# directory on the user's compile line with no link.
#
#   planted_edge_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

mkdir -p "$copy/scripts" "$copy/platform" "$copy/build/platform"
cp "$source_dir/scripts/check-hosted-layout" "$copy/scripts/"
cp -r "$source_dir/platform/hosted" "$source_dir/platform/command_line_tail.h" \
  "$source_dir/platform/system_function.h" "$copy/platform/"
cp -r "$source_dir/removal" "$source_dir/progress" "$copy/"
cp -r "$build_dir/platform/hosted" "$copy/build/platform/"
cp -r "$build_dir/removal" "$build_dir/progress" "$copy/build/"
cp "$build_dir/compile_commands.json" "$copy/build/"

# shellcheck source=../lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"
# fail WHAT: the report's one line, and the end: each step needs the one before.
fail() { report_line 1 "planted edges" "$*"; exit 1; }
# layout_check: the layout check on the copy, its findings on standard output.
layout_check() { "$copy/scripts/check-hosted-layout" "$copy/build" 2>&1; }
# plant FILE: FILE (from the source folder) is the one the following steps
# plant into; its pristine text and its own compile line are kept.
plant() {
  planted=$copy/$1
  pristine=$(cat "$planted")
  command=$(sed -nE 's|^ *"command": "(.*'"$source_dir/$1"')",?$|\1|p' "$build_dir/compile_commands.json")
  [ -n "$command" ] || fail "no compile line for $1"
}
# compile_planted: compiles the planted file with its own compile line, into
# the copy's object for it.
compile_planted() {
  (cd "$copy/build" && eval "${command% -c *} -c $planted")
}

layout_check >/dev/null || fail "the unchanged copy does not pass"

plant platform/hosted/registry/registry_names.cpp

# A call into windowing/ through a declaration of its own.
printf '%s\n' "$pristine" >"$planted"
cat >>"$planted" <<'PLANT'
struct WindowingHost;
void SetWindowingHost(const WindowingHost* host);
void PlantedRegistryCall() { SetWindowingHost(nullptr); }
PLANT
compile_planted || fail "the planted call does not compile"
if out=$(layout_check); then fail "a planted registry -> windowing call passes: $out"; fi
grep -q 'registry/registry_names uses windowing/windowing_host' <<<"$out" ||
  fail "the planted call is not named: $out"

# An include of windowing/: refused by the compiler and by the check.
object=platform/hosted/registry/CMakeFiles/hosted_registry.dir/registry_names.cpp.o
cp "$build_dir/$object" "$copy/build/$object"
layout_check >/dev/null || fail "the copy with its objects put back does not pass"
printf '#include "windowing/windowing_host.h"\n%s\n' "$pristine" >"$planted"
if compile_planted 2>/dev/null; then fail "registry/ compiles with a windowing/ include"; fi
if out=$(layout_check); then fail "a planted registry -> windowing include passes: $out"; fi
grep -q 'registry/registry_names uses windowing/windowing_host' <<<"$out" ||
  fail "the planted include is not named: $out"
# windowing/'s include directory given to registry/ by hand, not by a link.
printf '%s\n' "$pristine" >"$planted"
sed -i -E '/registry_names\.cpp"/ s|"command": "([^ ]+) |"command": "\1 -I'"$build_dir"'/platform/hosted/include_roots/windowing |' \
  "$copy/build/compile_commands.json"
if out=$(layout_check); then fail "an include directory of windowing/ on registry/'s compile line passes: $out"; fi
grep -q 'registry/ compiles with the include directory of windowing' <<<"$out" ||
  fail "the include directory is not named: $out"

# The engine past the seam: removal/text.cpp into registry/.
cp "$build_dir/compile_commands.json" "$copy/build/"
plant removal/text.cpp
layout_check >/dev/null || fail "the copy with the registry's compile line put back does not pass"
printf '%s\n' "$pristine" >"$planted"
cat >>"$planted" <<'PLANT'
#include <string_view>
bool SameRegistryName(std::string_view a, std::string_view b);
bool PlantedRemovalCall() { return SameRegistryName("a", "b"); }
PLANT
compile_planted || fail "the planted removal call does not compile"
if out=$(layout_check); then fail "a planted removal -> registry call passes: $out"; fi
grep -q 'removal/text uses registry/registry_names' <<<"$out" ||
  fail "the planted removal call is not named: $out"
object=removal/CMakeFiles/removal.dir/text.cpp.o
cp "$build_dir/$object" "$copy/build/$object"
layout_check >/dev/null || fail "the copy with the engine's object put back does not pass"
printf '#include "registry/registry_model.h"\n%s\n' "$pristine" >"$planted"
if compile_planted 2>/dev/null; then fail "removal/ compiles with a registry/ include"; fi
if out=$(layout_check); then fail "a planted removal -> registry include passes: $out"; fi
grep -q 'removal/text uses registry/registry_model' <<<"$out" ||
  fail "the planted removal include is not named: $out"
printf '%s\n' "$pristine" >"$planted"
sed -i -E '/removal\/text\.cpp"/ s|"command": "([^ ]+) |"command": "\1 -I'"$build_dir"'/platform/hosted/include_roots/registry |' \
  "$copy/build/compile_commands.json"
if out=$(layout_check); then fail "an include directory of registry/ on removal/'s compile line passes: $out"; fi
grep -q 'removal/ compiles with the include directory of registry' <<<"$out" ||
  fail "the include directory is not named: $out"
report_line 0 "planted edges" "registry -> windowing and removal -> registry calls, includes and include directories refused"
