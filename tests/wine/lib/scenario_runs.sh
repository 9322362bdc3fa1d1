# One scenario's runs: under Wine with the probe, and on the hosted program
# with an equivalent machine folder. Sourced by tests/wine/run.

# Z:\... for a Unix path, the way Wine names the host's root.
windows_path_of() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

# The image itself: a 32-bit GUI PE with the header flags and checksum it
# needs, importing known DLLs only, alone in its folder.
check_exe_image() {
  local exe=$1 headers
  headers=$(i686-w64-mingw32-objdump -p "$exe")
  if grep -q '^Magic[[:space:]]*010b' <<<"$headers"; then
    echo "ok   exe: a 32-bit PE (PE32)"
  else
    echo "FAIL exe: a 32-bit PE (PE32) (magic $(grep '^Magic' <<<"$headers"))"
  fi
  if grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers"; then
    echo "ok   exe: GUI subsystem, no console window"
  else
    echo "FAIL exe: GUI subsystem, no console window ($(grep '^Subsystem' <<<"$headers"))"
  fi
  local characteristics
  characteristics=$(awk '/^DllCharacteristics/ { print $2 }' <<<"$headers")
  if [ $((0x$characteristics & 0x8140)) -eq $((0x8140)) ]; then
    echo "ok   exe: Terminal Server aware, ASLR and NX (DllCharacteristics $characteristics)"
  else
    echo "FAIL exe: Terminal Server aware, ASLR and NX (DllCharacteristics $characteristics)"
  fi
  if grep -q '^MajorSubsystemVersion[[:space:]]*4$' <<<"$headers" &&
    grep -q '^MinorSubsystemVersion[[:space:]]*0$' <<<"$headers"; then
    echo "ok   exe: subsystem version 4.0, which Windows XP loads"
  else
    echo "FAIL exe: subsystem version 4.0 ($(grep 'SubsystemVersion' <<<"$headers" | tr -s '\t\n' ' '))"
  fi
  local checksum
  if checksum=$("$root/scripts/pe-checksum" "$exe"); then
    echo "ok   exe: PE checksum correct"
  else
    echo "FAIL exe: PE checksum correct ($checksum)"
  fi
  # Known DLLs only: the loader takes them from the system directory, never
  # from the program's folder.
  local dlls others
  dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$headers" | sort -u | tr '\n' ' ')
  others=$(tr ' ' '\n' <<<"$dlls" | grep -vxE 'kernel32.dll|user32.dll|advapi32.dll|msvcrt.dll|' || true)
  if [ -z "$others" ]; then
    echo "ok   exe: imports known DLLs only ($dlls)"
  else
    echo "FAIL exe: imports known DLLs only (also: $others)"
  fi
  local beside
  beside=$(find "$(dirname "$exe")" -maxdepth 1 -iname '*.dll' -printf '%f ')
  if [ -z "$beside" ]; then
    echo "ok   exe: no DLL beside it"
  else
    echo "FAIL exe: no DLL beside it ($beside)"
  fi
}

# Runs the probe under Wine and answers its requests for real input and
# screenshots; passes its report lines through. $1: probe, $2: screenshot
# file, then VAR=value settings for the probe.
serve_probe() {
  local probe=$1 shot=$2 line status pending= ended=no
  shift 2
  coproc PROBE { env "$@" timeout 180 wine "$probe" 2>>"$SCENARIO_DIR/probe.err"; }
  local from_probe to_probe=${PROBE[1]} probe_pid=$PROBE_PID
  # A copy of the reading end of our own: bash closes the coprocess's
  # descriptors as soon as it has ended, before its last lines are read.
  exec {from_probe}<&"${PROBE[0]}"
  # The program may hold the pipe after the probe ended, so no end of file
  # comes: once the probe has ended, read what it wrote until a second passes
  # with nothing more. A timed-out read keeps the part of a line it got.
  while true; do
    status=0
    line=
    IFS= read -r -t 1 line <&"$from_probe" || status=$?
    if [ $status -gt 128 ]; then
      pending+=$line
      [ $ended = yes ] && break
      kill -0 "$probe_pid" 2>/dev/null || ended=yes
      continue
    fi
    line=$pending$line
    pending=
    if [ $status -ne 0 ]; then
      [ -z "$line" ] || printf '%s\n' "${line%$'\r'}"
      break
    fi
    line=${line%$'\r'}
    case $line in
      "ask key "*)
        # shellcheck disable=SC2086
        xdotool key --delay 40 ${line#ask key }
        sleep 0.1
        echo "done" >&"$to_probe"
        ;;
      "ask click "*)
        read -r x y <<<"${line#ask click }"
        xdotool mousemove --sync "$x" "$y" click 1
        sleep 0.1
        echo "done" >&"$to_probe"
        ;;
      "ask shot "*)
        read -r x y w h <<<"${line#ask shot }"
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot"
        echo "done" >&"$to_probe"
        ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
  [ -z "$pending" ] || printf '%s\n' "${pending%$'\r'}"
  exec {from_probe}<&-
  status=0
  wait "$probe_pid" || status=$?
  return $status
}

# The scenario's registry rows through the registry tool, as an installer
# would have left them.
prepare_wine_registry() {
  local key row
  while IFS= read -r key; do wine_view_reg_add "$key"; done < <(prepared_keys)
  for row in "${VALUE_DATA[@]}"; do
    local key_name=${row%%|*} rest=${row#*|}
    wine_view_reg_add "$key_name" /v "${rest%%|*}" /d "${rest#*|}"
  done
}

# A key as the 64-bit view names it: one under SOFTWARE\WOW6432Node is added
# through the 32-bit view, as a 32-bit installer writes it.
wine_view_reg_add() {
  local key=$1 wow64='hklm\software\wow6432node\'
  shift
  local start=${key:0:${#wow64}}
  if [ "${start,,}" = "$wow64" ]; then
    wine_reg_add "HKLM\\SOFTWARE\\${key:${#wow64}}" "$@" /reg:32
  elif [ "${WINE_BITS:-32}" = 64 ]; then
    wine_reg_add "$key" "$@" /reg:64
  else
    wine_reg_add "$key" "$@"
  fi
}

probe_settings() {
  local name=$1 exe_windows=$2
  printf '%s\n' "MARLUN_PROBE_SCENARIO=$name" "MARLUN_PROBE_EXE=$exe_windows" \
    "MARLUN_PROBE_TAIL=$S_TAIL" "MARLUN_PROBE_CWD=$S_CWD" "MARLUN_PROBE_END=$S_END"
  [ -z "$S_COMMAND_LINE" ] || printf '%s\n' "MARLUN_PROBE_COMMAND_LINE=$S_COMMAND_LINE"
  [ -z "$S_USERPROFILE" ] || printf '%s\n' "MARLUN_PROBE_USERPROFILE=$S_USERPROFILE"
  [ -z "$S_USERPROFILE_UNSET" ] || printf '%s\n' "MARLUN_PROBE_USERPROFILE_UNSET=1"
  [ -z "$S_USERPROFILE_EMPTY" ] || printf '%s\n' "MARLUN_PROBE_USERPROFILE="
  [ -z "$S_FULL" ] || printf '%s\n' "MARLUN_PROBE_FULL=1"
  [ -z "$S_HOLD" ] || printf '%s\n' "MARLUN_PROBE_HOLD=$S_HOLD"
  [ -z "$S_SHOW" ] || printf '%s\n' "MARLUN_PROBE_SHOW=$S_SHOW"
  [ -z "$S_STATION" ] || printf '%s\n' "MARLUN_PROBE_STATION=$S_STATION"
  [ -z "$S_FLOOD" ] || printf '%s\n' "MARLUN_PROBE_FLOOD=1"
  [ -z "${S_MODE:-}" ] || printf '%s\n' "MARLUN_PROBE_MODE=$S_MODE"
  [ -z "${S_DPI:-}" ] || [ -z "${DIALOG_WIDTH:-}" ] ||
    printf '%s\n' "MARLUN_PROBE_BASE_SIZE=${DIALOG_WIDTH}x${DIALOG_HEIGHT}"
  # Native DLLs first, searched as Windows searches for a DLL that is not a known one.
  [ -z "${S_PLANT:-}" ] || printf '%s\n' "WINEDLLOVERRIDES=$WINEDLLOVERRIDES;comctl32=n,b"
  [ -z "${S_TRACE_LOADS:-}${S_TRACE_FILES:-}" ] || printf '%s\n' "WINEDEBUG=-all,+relay"
}

# The file calls that take a path, and the request for RedirectionGuard, for S_TRACE_FILES.
TRACED_FILES='kernel32.GetFullPathNameA;kernel32.CreateFileA;kernel32.DeleteFileA;kernel32.RemoveDirectoryA;kernel32.SetProcessMitigationPolicy'

# From the trace: file calls were made (the shortcut row's at least), and none
# got a path starting with two separators (the trace doubles each backslash).
check_file_trace() {
  local name=$1 trace=$2 calls servers
  calls=$(grep -cE 'Call KERNEL32\.(GetFullPathNameA|CreateFileA|DeleteFileA|RemoveDirectoryA)\(' "$trace")
  servers=$(grep -E 'Call KERNEL32\.[A-Za-z]+\([0-9a-f]{8} "(\\\\|/)(\\\\|/)' "$trace" | head -3)
  if [ "$calls" -gt 0 ] && [ -z "$servers" ]; then
    echo "ok   $name: $calls file calls traced, none with a path that names a server"
  else
    echo "FAIL $name: $calls file calls traced, none with a path that names a server (${servers:-no calls})"
  fi
  # ProcessRedirectionTrustPolicy (16), before any file call.
  if grep -E 'Call KERNEL32\.(SetProcessMitigationPolicy|GetFullPathNameA)\(' "$trace" | head -1 |
    grep -qE 'SetProcessMitigationPolicy\(00000010,'; then
    echo "ok   $name: RedirectionGuard asked for before the first file call"
  else
    echo "FAIL $name: RedirectionGuard asked for before the first file call"
  fi
}

# The library calls that Wine's relay trace shows for the program (to the
# probe's standard error).
TRACED_LOADS='kernel32.SetDefaultDllDirectories;kernel32.LoadLibraryA;kernel32.LoadLibraryExA'

# From the trace: the search limited to the system directory first, then
# comctl32 by its full path, and nothing else loaded by the program itself.
check_load_trace() {
  local name=$1 trace=$2 calls expected
  calls=$(grep -oE 'Call KERNEL32\.(SetDefaultDllDirectories|LoadLibraryA|LoadLibraryExA)\([^)]*\)' "$trace" |
    sed -E 's/^Call KERNEL32\.//; s/\([0-9a-f]{8} /(/' | tr '\n' ' ')
  expected='SetDefaultDllDirectories(00000800) LoadLibraryA("C:\\windows\\system32\\comctl32.dll") '
  if [ "$calls" = "$expected" ]; then
    echo "ok   $name: search limited to the system directory, then comctl32 loaded by its full path"
  else
    echo "FAIL $name: search limited to the system directory, then comctl32 loaded by its full path (traced: ${calls:-none})"
  fi
}

# The marker file that the planted comctl32.dll leaves when it is loaded.
PLANTED_MARKER='C:\planted-comctl32-loaded.txt'

# The scenario's changes to the prepared prefix and program copies: the
# planted DLL, a template naming a class that does not exist, the display's dpi.
prepare_wine_specials() {
  local drive_folder=$1 copy
  [ -z "$S_PLANT" ] || cp --remove-destination "$PLANTED_DLL" "$(unix_path "$drive_folder" "$S_PLANT")"
  if [ -n "$S_BROKEN_TEMPLATE" ]; then
    for copy in "${EXE_COPIES[@]}"; do break_bar_class "$(unix_path "$drive_folder" "$copy")"; done
  fi
  [ -z "$S_TRACE_LOADS" ] || wine_reg_add 'HKCU\Software\Wine\Debug' /v RelayInclude /d "$TRACED_LOADS"
  [ -z "${S_TRACE_FILES:-}" ] || wine_reg_add 'HKCU\Software\Wine\Debug' /v RelayInclude /d "$TRACED_FILES"
  if [ -n "$S_DPI" ]; then
    wine_reg_add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$S_DPI"
    stop_wineserver
  fi
}

# Renames the template's bar class msctls_progress32 (UTF-16, in any case) to
# ...progress99, a class that does not exist.
break_bar_class() {
  local file=$1 offset
  offset=$(LC_ALL=C grep -obUaPi 'p\x00r\x00o\x00g\x00r\x00e\x00s\x00s\x003\x002\x00' "$file" |
    head -1 | cut -d: -f1)
  [ -n "$offset" ] || { echo "FAIL $(basename "$SCENARIO_DIR"): no bar class in $file"; return; }
  printf '9\0009\000' | dd of="$file" bs=1 seek=$((offset + 16)) conv=notrunc status=none
}

# The registry after the run, as "key"/"value" lines: the Uninstall key, and
# on 64-bit Windows also the 32-bit view's one, named as the 64-bit view sees it.
wine_registry_listing() {
  local dir=$1 key index=0
  local keys=("$UNINSTALL") view=()
  [ "${WINE_BITS:-32}" = 32 ] || { keys+=("$WOW64_UNINSTALL"); view=(/reg:64); }
  for key in "${keys[@]}"; do
    index=$((index + 1))
    local export_file=$dir/after-$index.reg
    wine reg export "$key" "$(windows_path_of "$export_file")" /y "${view[@]}" >/dev/null 2>&1 ||
      : >"$export_file"
    registry_listing "$export_file"
  done
}

# The scenario under Wine: clone the prefix, prepare, run the probe, read the
# end state. Prints the check lines.
run_wine_scenario() {
  local name=$1 dir=$2 template=$3 exe=$4 probe=$5
  export WINEPREFIX=$dir/prefix WINEARCH=win$WINE_BITS
  trap 'stop_wineserver; stop_xvfb' EXIT
  clone_prefix "$template" "$WINEPREFIX"
  start_xvfb "$S_SCREEN" || { echo "FAIL $name: Xvfb for $S_SCREEN"; return; }
  prepare_files "$WINEPREFIX/drive_c" "$exe"
  prepare_wine_registry
  prepare_wine_specials "$WINEPREFIX/drive_c"

  local settings=() line status=0
  while IFS= read -r line; do settings+=("$line"); done < <(probe_settings "$name" "$S_EXE")
  local report=$dir/probe.txt
  serve_probe "$probe" "$dir/dialog.png" "${settings[@]}" >"$report" || status=$?
  cat "$report"
  if [ $status -ne 0 ] && ! grep -q '^FAIL ' "$report"; then
    echo "FAIL $name: probe ended with status $status ($(tail -c 300 "$dir/probe.err" | tr '\n' ' '))"
  fi

  wine_registry_listing "$dir" >"$dir/after.listing"
  stop_wineserver
  stop_xvfb
  [ -z "$S_TRACE_LOADS" ] || check_load_trace "$name" "$dir/probe.err"
  [ -z "${S_TRACE_FILES:-}" ] || check_file_trace "$name" "$dir/probe.err"
  if [ -n "$S_PLANT" ]; then
    local marker
    marker=$(unix_path "$WINEPREFIX/drive_c" "$PLANTED_MARKER")
    if [ -e "$marker" ]; then
      echo "FAIL $name: the planted comctl32.dll is not loaded (loaded by $(tr -d '\0' <"$marker"))"
    else
      echo "ok   $name: the planted comctl32.dll is not loaded"
    fi
  fi
  check_end_state "$name" "$WINEPREFIX/drive_c" "$dir/after.listing"
}

# The scenario on the hosted program: the same items on a machine folder,
# the program started the same way, OK pressed by a key byte on stdin.
run_hosted_scenario() {
  local name=$1 dir=$2 hosted=$3 label="hosted $1"
  if [ -n "${S_HOSTED_DIFFERS:-}" ]; then
    echo "note $label: not run, an intended difference: $S_HOSTED_DIFFERS"
    return
  fi
  if [ -n "$S_COMMAND_LINE" ]; then
    echo "note $label: not run, the hosted program's tail is its arguments"
    return
  fi
  if [ "$WINE_BITS" = 64 ]; then
    echo "note $label: not run, the hosted stand-in is a 32-bit machine"
    return
  fi
  if [ -n "$S_BROKEN_TEMPLATE" ]; then
    echo "note $label: not run, the hosted program's template is built in"
    return
  fi
  local machine=$dir/machine
  mkdir -p "$machine/drive_c/users/$PREFIX_USER/Desktop" "$machine/drive_c/windows/system32"
  prepare_files "$machine/drive_c" "$hosted"
  registry_file_text >"$machine/registry.reg"

  # Started from inside the machine when the scenario runs from the install
  # directory, from outside it otherwise.
  local program=$hosted
  case $S_EXE in "$INSTALL"\\*) program=$(unix_path "$machine/drive_c" "$S_EXE") ;; esac
  local environment=(-u USERPROFILE MARLUN_MACHINE="$machine" windir='C:\windows')
  if [ -n "$S_USERPROFILE_EMPTY" ]; then
    environment+=(USERPROFILE=)
  elif [ -z "$S_USERPROFILE_UNSET" ]; then
    environment+=(USERPROFILE="${S_USERPROFILE:-C:\\users\\$PREFIX_USER}")
  fi
  local tail=$S_TAIL
  # A file in use: an flock held by this shell, not inherited by the program.
  [ -z "$S_HOLD" ] || { exec 9<"$(unix_path "$machine/drive_c" "$S_HOLD")" && flock -x 9; }
  local status=0
  (cd "$(unix_path "$machine/drive_c" "$S_CWD")" &&
    printf '\r' | env "${environment[@]}" timeout 60 "$program" "$tail" 9<&-) \
    >"$dir/hosted.out" 2>&1 || status=$?
  [ -z "$S_HOLD" ] || exec 9<&-
  if [ $status -eq 0 ]; then
    echo "ok   $label: ends with status 0 after OK"
  else
    echo "FAIL $label: ends with status 0 after OK (status $status: $(tail -c 300 "$dir/hosted.out" | tr '\n' ' '))"
  fi
  registry_listing "$machine/registry.reg" >"$dir/hosted.listing"
  check_end_state "$label" "$machine/drive_c" "$dir/hosted.listing"
}

run_scenario() {
  local name=$1 dir=$2 template=$3 exe=$4 probe=$5 hosted=$6
  ITEMS=() KEPT=() READ_ONLY=() EXE_COPIES=() VALUE_DATA=() LINKS=()
  DESKTOP="C:\\users\\$PREFIX_USER\\Desktop"
  WINE_BITS=$(scenario_bits "$name")
  scenario_defaults
  "scenario_${name//-/_}"
  SCENARIO_DIR=$dir
  mkdir -p "$dir"
  echo "note $name: $S_WHAT"
  run_wine_scenario "$name" "$dir" "$template" "$exe" "$probe"
  [ -z "$hosted" ] || run_hosted_scenario "$name" "$dir" "$hosted"
}
