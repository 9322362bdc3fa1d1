# shellcheck shell=bash
# Wine machines for the end-to-end tests, the screenshot and the benchmark: a
# prefix made once (and cloned per scenario), each with its own Xvfb display
# and wineserver. Sourced by tests/wine/run, scripts/screenshot and bench/run;
# needs wine, wine32:i386, wine64 (for the 64-bit prefix), xvfb and xdotool.

# Keeps Wine quiet and inside the scratch folder: the prefix links the
# profile's folders into $HOME, and no Mono or Gecko installer may wait for a
# download.
wine_environment() {
  local scratch=$1
  export HOME=$scratch/home TMPDIR=$scratch/tmp
  mkdir -p "$HOME" "$TMPDIR"
  export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset WINESERVER WINELOADER
}

# Starts Xvfb on a free display of the given size (WxH); sets DISPLAY and
# XVFB_PID.
start_xvfb() {
  local size=$1 number_file
  number_file=$(mktemp "$TMPDIR/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  local tries=0
  until [ -s "$number_file" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start" >&2
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(tr -d '\n' <"$number_file")"
  export DISPLAY
  rm -f "$number_file"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# Ends the wineserver of the current WINEPREFIX, and with it every process of
# that prefix.
stop_wineserver() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_reg_add() { wine reg add "$@" /f >/dev/null 2>&1; }

# Makes a fresh prefix at $1, of the WINEARCH set (win32, or win64 for a
# 64-bit Windows that runs 32-bit programs too): Wine-drawn captions and focus on a bare
# X server (Managed and Decorated off), no debugger on a crash (the program
# then ends with its exception code), real folders for the profile's links
# into $HOME, and Wine's own fonts (fonts-wine) in the Windows fonts folder,
# where this Wine finds them: the dialog's "MS Sans Serif" and the caption
# buttons' Marlett.
#
# With MARLUN_WINE_PREFIXES naming a folder (scripts/test sets one a run),
# each kind of prefix is made there once, under a lock, and cloned to $1.
make_prefix() {
  local cache=${MARLUN_WINE_PREFIXES:-}
  if [ -n "$cache" ]; then
    local made=$cache/${WINEARCH:-win32}
    (
      flock 9
      [ -e "$made.done" ] || { fresh_prefix "$made" && touch "$made.done"; }
    ) 9>"$made.lock" || return 1
    mkdir -p "$(dirname "$1")"
    clone_prefix "$made" "$1"
    export WINEPREFIX=$1
    return 0
  fi
  fresh_prefix "$1"
}

# Makes the prefix of make_prefix at $1, and sets WINEPREFIX to it.
fresh_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  [ ! -d /usr/share/wine/fonts ] || cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wineboot -i >/dev/null 2>&1
  wine_reg_add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
  wine_reg_add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N
  wine_reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1
  wine_reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d ''
  stop_wineserver
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir "$link"
    fi
  done
}

# The prefix user's name, as Wine named the profile folder.
prefix_user() {
  local folder
  for folder in "$1"/drive_c/users/*; do
    [ "$(basename "$folder")" = Public ] || { basename "$folder"; return; }
  done
}

# Clones prefix $1 to $2: the big, never-written system files as hard links,
# the registry and settings files as copies of their own.
clone_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to"
  local file
  while IFS= read -r -d '' file; do
    cp --remove-destination "$from/${file#"$to"/}" "$file"
  done < <(find "$to" -maxdepth 3 -type f \( -name '*.reg' -o -name '*.ini' \) -print0)
}
