# shellcheck shell=bash
# The builds the scripts make: a preset configured with warnings as errors
# when CI=true, built with the jobs chosen. Sourced by scripts/test and
# scripts/fuzz.

# Jobs for builds and test runs: BUILD_JOBS when set, else every core.
BUILD_JOBS=${BUILD_JOBS:-$(nproc)}
# The configure options every build of a CI run shares.
WERROR_OPTIONS=()
[ "${CI:-}" = "true" ] && WERROR_OPTIONS=(-DMARLUN_WERROR=ON)

# Configures and builds a preset, once per script run: build_preset PRESET [TARGET].
declare -A BUILT_PRESETS=()
build_preset() {
  local preset=$1 target=${2:-}
  [ -z "${BUILT_PRESETS[$preset/$target]:-}" ] || return 0
  cmake --preset "$preset" "${WERROR_OPTIONS[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$BUILD_JOBS" ${target:+--target "$target"}
  BUILT_PRESETS[$preset/$target]=1
}
