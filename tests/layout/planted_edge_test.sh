#!/usr/bin/env bash
# Plants a registry/ -> windowing/ use in a copy of platform/hosted and its
# built objects, and expects scripts/check-hosted-layout to refuse it: a call
# through a declaration of its own (which compiles and links), an include
# (which the registry's include directories don't even let compile), and
# windowing/'s include directory on registry/'s compile line with no link.
#
#   planted_edge_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

mkdir -p "$copy/scripts" "$copy/platform" "$copy/build/platform"
cp "$source_dir/scripts/check-hosted-layout" "$copy/scripts/"
cp -r "$source_dir/platform/hosted" "$copy/platform/"
cp -r "$build_dir/platform/hosted" "$copy/build/platform/"
cp "$build_dir/compile_commands.json" "$copy/build/"
planted=$copy/platform/hosted/registry/registry_names.cpp
pristine=$(cat "$planted")

# The registry's own compile line for registry_names.cpp, pointed at the copy.
command=$(sed -nE 's/^ *"command": "(.*registry_names\.cpp)",?$/\1/p' \
            "$build_dir/compile_commands.json")
compile_planted() {
  (cd "$copy/build" && eval "${command% -c *} -c $planted")
}
check() { "$copy/scripts/check-hosted-layout" "$copy/build" 2>&1; }

fail() { echo "FAIL: $*" >&2; exit 1; }

check >/dev/null || fail "the unchanged copy does not pass"

# A call into windowing/ through a declaration of its own.
printf '%s\n' "$pristine" >"$planted"
cat >>"$planted" <<'PLANT'
struct WindowingHost;
void SetWindowingHost(const WindowingHost* host);
void PlantedRegistryCall() { SetWindowingHost(nullptr); }
PLANT
compile_planted || fail "the planted call does not compile"
if out=$(check); then fail "a planted registry -> windowing call passes: $out"; fi
grep -q 'registry/registry_names uses windowing/windowing_host' <<<"$out" ||
  fail "the planted call is not named: $out"

# An include of windowing/: refused by the compiler and by the check.
object=platform/hosted/registry/CMakeFiles/hosted_registry.dir/registry_names.cpp.o
cp "$build_dir/$object" "$copy/build/$object"
check >/dev/null || fail "the copy with its objects put back does not pass"
printf '#include "windowing/windowing_host.h"\n%s\n' "$pristine" >"$planted"
if compile_planted 2>/dev/null; then fail "registry/ compiles with a windowing/ include"; fi
if out=$(check); then fail "a planted registry -> windowing include passes: $out"; fi
grep -q 'registry/registry_names uses windowing/windowing_host' <<<"$out" ||
  fail "the planted include is not named: $out"
# windowing/'s include directory given to registry/ by hand, not by a link.
printf '%s\n' "$pristine" >"$planted"
sed -i -E '/registry_names\.cpp"/ s|"command": "([^ ]+) |"command": "\1 -I'"$build_dir"'/platform/hosted/include_roots/windowing |' \
  "$copy/build/compile_commands.json"
if out=$(check); then fail "an include directory of windowing/ on registry/'s compile line passes: $out"; fi
grep -q 'registry/ compiles with the include directory of windowing' <<<"$out" ||
  fail "the include directory is not named: $out"
echo "planted registry -> windowing call, include and include directory: refused"
