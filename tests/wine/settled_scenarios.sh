# Scenarios for the differences the random runs found between the hosted
# program and marlun.exe under Wine, each kept once it was settled. Sourced
# after scenarios.sh, whose helpers they use.

SCENARIOS+=(two-trailing-dots three-dots-name device-namespace-tail)

# The intended difference names-ending-in-periods (README): Wine drops one of
# the periods a directory name ends in, so "Marlith.." names "Marlith.", while
# as the last name all its periods go. Windows from Vista on keeps "Marlith..",
# as the stand-in does. A step of the walk to a row's target is named by
# itself, so "Marlith." would be Marlith there: the rows that pass through it
# are refused.
scenario_two_trailing_dots() {
  S_WHAT="tail ending in two periods: no row acts below Marlith., nor on Marlith"
  S_HOSTED_DIFFERS="the stand-in keeps Marlith.. as Windows does"
  S_TAIL="$INSTALL.."
  package
  file_item 'C:\Apps\Marlith.\doc\LICENSE'
  file_item 'C:\Apps\Marlith..\doc\README.HTM'
  run_from "$ELSEWHERE"
  local item
  for item in "${ITEMS[@]}"; do
    case $item in "file $DESKTOP"* | "key "* | "value "*) ;;
      *) kept "$item" ;; esac
  done
}

# The same difference: under Wine "..." as a directory name loses a period and
# leaves "..", which names nothing (ERROR_INVALID_NAME); as the last name it
# goes entirely. On Windows "..." is an ordinary name.
scenario_three_dots_name() {
  S_WHAT="tail whose last name is three periods: under Wine no path below it resolves"
  S_HOSTED_DIFFERS="the stand-in takes ... as a name, as Windows does"
  S_TAIL='C:\Apps\...'
  file_item 'C:\Apps\...\doc\README.HTM'
  file_item 'C:\Apps\...\marlith.exe'
  package_registry
  run_from "$ELSEWHERE"
  kept 'file C:\Apps\...\doc\README.HTM' 'file C:\Apps\...\marlith.exe'
}

# The intended difference device-namespace (README): Wine, as Windows, opens
# a path of the device namespace; the hosted stand-in refuses it.
scenario_device_namespace_tail() {
  S_WHAT="tail with the \\\\?\\ prefix: the paths it forms name the package's files"
  S_HOSTED_DIFFERS="the stand-in refuses \\\\?\\ paths"
  S_TAIL="\\\\?\\$INSTALL"
  package
  run_from "$ELSEWHERE"
}
