# The scenarios: each prepares a machine, says how the program is started and
# how OK is pressed, and lists the items the run leaves. The expectations are
# what Windows does as Wine shows it; where Windows is known or suspected to
# differ, the scenario says so.

SCENARIOS=(
  standard elsewhere own-files key-with-subkey quoted-tail trailing-backslash
  empty-tail read-only file-in-use userprofile-other userprofile-unset userprofile-empty
  wrong-kinds forward-slashes relative-tail dot-dot-tail other-case
  long-paths long-tail-cut quoted-name-no-blank trailing-blank trailing-dot
  trailing-blank-last cwd-install-dir
  nothing-installed
  minimised tiny-screen
  unseen-station hidden-start show-state-12 show-state-65535 flood flood-unseen-station
  planted-dll no-dialog dpi-144
  wow64-package wow64-from-install-dir
)

# Scenarios named wow64-* run on a 64-bit Windows prefix, the others on a
# 32-bit one: the prefix's bits for a scenario's name.
scenario_bits() { if [[ $1 == wow64-* ]]; then echo 64; else echo 32; fi; }

UNINSTALL='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
PACKAGE_KEY="$UNINSTALL\\marlith"
INSTALL='C:\Apps\Marlith'
ELSEWHERE='C:\Temp\marlun.exe'
# The Uninstall key of 32-bit programs as the 64-bit registry view names it.
WOW64_UNINSTALL='HKLM\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'

# What every scenario may set; run_scenario reads them.
scenario_defaults() {
  S_EXE=$ELSEWHERE      # where the program runs from
  S_TAIL=$INSTALL       # the command-line tail
  S_COMMAND_LINE=       # a whole command line instead of "<exe>" <tail>
  S_CWD='C:\'           # the program's current directory
  S_USERPROFILE=        # USERPROFILE for the program, when set
  S_USERPROFILE_UNSET=  # 1: the program has no USERPROFILE
  S_USERPROFILE_EMPTY=  # 1: the program's USERPROFILE is set and empty
  S_END=bm_click        # how OK is pressed: click, bm_click, enter, space
  S_FULL=               # 1: template, resources, the held run, close attempts
  S_HOLD=               # a file held open without sharing during the run
  S_SHOW=               # the starter's show state
  S_SCREEN=1024x767     # odd differences: the centring halves truncate
  S_PLANT=              # where a planted comctl32.dll lies, native DLLs preferred
  S_TRACE_LOADS=        # 1: Wine traces the program's library calls, checked after
  S_TRACE_FILES=        # 1: Wine traces the program's file calls, checked after
  S_BROKEN_TEMPLATE=    # 1: the program's template names a class that does not exist
  S_DPI=                # the display's dots per inch, when not 96
  S_MODE=               # the probe's mode, when not a whole run
  S_STATION=            # unseen: started on a window station of its own, not visible
  S_FLOOD=              # 1: a thread of the probe's posts to the program's during the run
  S_WHAT=
}

# The program copied to where it is started from (not an item of its own).
run_from() { S_EXE=$1; EXE_COPIES+=("$1"); }

package_files() {
  local dir=$1 n
  dir_item "$dir"
  dir_item "$dir\\doc"
  file_item "$dir\\doc\\README.HTM"
  file_item "$dir\\doc\\LICENSE"
  dir_item "$dir\\data"
  for n in $(seq -w 1 26); do file_item "$dir\\data\\pic$n.rgb"; done
  for n in $(seq -w 1 13); do file_item "$dir\\data\\snd$n.wav"; done
  file_item "$dir\\marlith.exe"
  file_item "$dir\\marlsd.exe"
}

package_registry() {
  key_item "$PACKAGE_KEY"
  value_item "$PACKAGE_KEY" UninstallString "$INSTALL\\marlun.exe $INSTALL"
  value_item "$PACKAGE_KEY" DisplayName MARLITH
}

# The whole package: files (with a marlun.exe that is not running), registry
# entry and the shortcut on the prefix user's desktop.
package() {
  package_files "$INSTALL"
  file_item "$INSTALL\\marlun.exe"
  package_registry
  file_item "$DESKTOP\\marlith.lnk"
}

# An install directory of exactly $1 characters below C:\Apps\Marlith.
long_dir() {
  local length=$1 dir=$INSTALL segment
  while [ $((length - ${#dir})) -gt 101 ]; do
    segment=$(printf 'd%.0s' $(seq 1 100))
    dir="$dir\\$segment"
  done
  segment=$(printf 'e%.0s' $(seq 1 $((length - ${#dir} - 1))))
  printf '%s\\%s' "$dir" "$segment"
}

scenario_standard() {
  S_WHAT="standard install, run from the install directory, OK clicked"
  S_FULL=1 S_END=click
  package
  run_from "$INSTALL\\marlun.exe"
  # A running image can't be deleted, so it stays and so does its directory.
  kept "file $INSTALL\\marlun.exe" "dir $INSTALL"
}

scenario_elsewhere() {
  S_WHAT="run from outside the install directory, BM_CLICK on OK"
  package
  run_from "$ELSEWHERE"
}

scenario_own_files() {
  S_WHAT="files of the user's own kept, Enter presses OK"
  S_END=enter
  package
  file_item "$INSTALL\\data\\notes.txt"
  file_item "$INSTALL\\settings.cfg"
  run_from "$ELSEWHERE"
  kept "file $INSTALL\\data\\notes.txt" "file $INSTALL\\settings.cfg" \
    "dir $INSTALL\\data" "dir $INSTALL"
}

scenario_key_with_subkey() {
  S_WHAT="the package key has a subkey, Space presses OK"
  S_END=space
  package
  value_item "$PACKAGE_KEY\\Settings" Language en
  run_from "$ELSEWHERE"
  # Its values go, the key itself is refused (a key with subkeys is not deleted).
  kept "key $PACKAGE_KEY" "value $PACKAGE_KEY\\Settings|Language"
}

scenario_quoted_tail() {
  S_WHAT="tail in double quotes: no file path resolves, registry and shortcut go"
  S_TAIL="\"$INSTALL\""
  package
  run_from "$ELSEWHERE"
  local item
  for item in "${ITEMS[@]}"; do
    case $item in "file $DESKTOP"*) ;; "file "* | "dir "*) kept "$item" ;; esac
  done
}

scenario_trailing_backslash() {
  S_WHAT="tail ending in a backslash: the doubled separators still name the files"
  S_TAIL="$INSTALL\\"
  package
  run_from "$ELSEWHERE"
}

scenario_empty_tail() {
  S_WHAT="empty tail, decoys at the drive root: no file or directory row acts"
  S_TAIL= S_CWD='C:\'
  package_registry
  file_item "$DESKTOP\\marlith.lnk"
  dir_item 'C:\doc'
  file_item 'C:\doc\README.HTM'
  file_item 'C:\doc\LICENSE'
  dir_item 'C:\data'
  file_item 'C:\data\pic01.rgb'
  file_item 'C:\data\snd13.wav'
  file_item 'C:\marlith.exe'
  file_item 'C:\marlsd.exe'
  file_item 'C:\marlun.exe'
  run_from "$ELSEWHERE"
  kept 'dir C:\doc' 'file C:\doc\README.HTM' 'file C:\doc\LICENSE' 'dir C:\data' \
    'file C:\data\pic01.rgb' 'file C:\data\snd13.wav' 'file C:\marlith.exe' \
    'file C:\marlsd.exe' 'file C:\marlun.exe'
}

scenario_read_only() {
  S_WHAT="a read-only file stays, and so do its directories"
  package
  read_only_file "$INSTALL\\doc\\LICENSE"
  run_from "$ELSEWHERE"
  kept "file $INSTALL\\doc\\LICENSE" "dir $INSTALL\\doc" "dir $INSTALL"
}

scenario_file_in_use() {
  S_WHAT="a data file open in another process without sharing stays"
  package
  S_HOLD="$INSTALL\\data\\pic05.rgb"
  run_from "$ELSEWHERE"
  kept "file $INSTALL\\data\\pic05.rgb" "dir $INSTALL\\data" "dir $INSTALL"
}

scenario_userprofile_other() {
  S_WHAT="USERPROFILE names another folder: its desktop's shortcut goes"
  S_USERPROFILE='C:\Profiles\u1'
  package
  file_item 'C:\Profiles\u1\Desktop\marlith.lnk'
  run_from "$ELSEWHERE"
  kept "file $DESKTOP\\marlith.lnk"
}

scenario_userprofile_unset() {
  S_WHAT="no USERPROFILE: the shortcut under the Windows directory goes"
  S_USERPROFILE_UNSET=1
  package
  file_item 'C:\windows\Desktop\marlith.lnk'
  run_from "$ELSEWHERE"
  kept "file $DESKTOP\\marlith.lnk"
}

scenario_userprofile_empty() {
  S_WHAT="USERPROFILE set but empty: the desktop is \\Desktop\\ on the current drive"
  S_USERPROFILE_EMPTY=1
  package
  file_item 'C:\Desktop\marlith.lnk'
  run_from "$ELSEWHERE"
  kept "file $DESKTOP\\marlith.lnk"
}

scenario_wrong_kinds() {
  S_WHAT="a directory where a file row points and a file where a directory row points"
  dir_item "$INSTALL"
  dir_item "$INSTALL\\doc"
  dir_item "$INSTALL\\doc\\README.HTM"
  file_item "$INSTALL\\doc\\LICENSE"
  file_item "$INSTALL\\data"
  file_item "$INSTALL\\marlith.exe"
  package_registry
  run_from "$ELSEWHERE"
  # DeleteFileA leaves directories alone and RemoveDirectoryA files.
  kept "dir $INSTALL" "dir $INSTALL\\doc" "dir $INSTALL\\doc\\README.HTM" "file $INSTALL\\data"
}

scenario_forward_slashes() {
  S_WHAT="tail written with forward slashes: both separators work"
  S_TAIL='C:/Apps/Marlith'
  package
  run_from "$ELSEWHERE"
}

scenario_relative_tail() {
  S_WHAT="relative tail: the paths begin at the current directory"
  S_TAIL='Apps\Marlith' S_CWD='C:\'
  package
  run_from "$ELSEWHERE"
}

scenario_dot_dot_tail() {
  S_WHAT="tail with .. components, one above the drive root: resolved, never above the root"
  S_TAIL='C:\..\Apps\Other\..\Marlith'
  package
  run_from "$ELSEWHERE"
}

scenario_other_case() {
  S_WHAT="names on disk and in the registry in other cases still match"
  S_TAIL='c:\APPS\marlith'
  dir_item "$INSTALL"
  dir_item "$INSTALL\\DOC"
  file_item "$INSTALL\\DOC\\readme.htm"
  file_item "$INSTALL\\DOC\\License"
  dir_item "$INSTALL\\Data"
  file_item "$INSTALL\\Data\\PIC01.RGB"
  file_item "$INSTALL\\Data\\Snd09.Wav"
  file_item "$INSTALL\\MARLITH.EXE"
  value_item "$UNINSTALL\\MARLITH" UNINSTALLSTRING "$INSTALL\\marlun.exe $INSTALL"
  value_item "$UNINSTALL\\MARLITH" displayname MARLITH
  file_item "$DESKTOP\\Marlith.LNK"
  run_from "$ELSEWHERE"
}

scenario_long_paths() {
  local dir
  dir=$(long_dir 248)
  S_WHAT="install directory of 248 characters: rows longer than the ANSI path limit stay"
  S_TAIL=$dir
  package_files "$dir"
  file_item "$dir\\marlun.exe"
  package_registry
  file_item "$DESKTOP\\marlith.lnk"
  run_from "$ELSEWHERE"
  # 263 characters (doc\README.HTM, every data file) are refused; 260
  # (doc\LICENSE, marlith.exe) open, but where they are can't be told in
  # MAX_PATH characters, so they stay too, as on Windows; 259 and fewer go.
  local item
  for item in "${ITEMS[@]}"; do
    case $item in
      "file $dir\\data\\"* | "dir $dir\\data" | "file $dir\\doc\\"* | "dir $dir\\doc" | \
        "file $dir\\marlith.exe" | "dir $dir") kept "$item" ;;
    esac
  done
}

scenario_long_tail_cut() {
  local dir
  dir=$(long_dir 259)
  S_WHAT="tail longer than 259 characters is cut to its first 259"
  S_TAIL="$dir\\more"
  dir_item "$dir"
  package_registry
  file_item "$DESKTOP\\marlith.lnk"
  run_from "$ELSEWHERE"
}

scenario_quoted_name_no_blank() {
  S_WHAT="no blank between the quoted program name and the tail"
  S_COMMAND_LINE="\"$ELSEWHERE\"$INSTALL"
  package
  run_from "$ELSEWHERE"
}

# Windows trims trailing blanks from the last name of a path only:
# "C:\Apps\Marlith \doc" names a directory "Marlith " that is not there.
scenario_trailing_blank() {
  S_WHAT="tail with a trailing blank: the paths below it name another directory"
  S_TAIL="$INSTALL "
  package
  run_from "$ELSEWHERE"
  local item
  for item in "${ITEMS[@]}"; do
    case $item in "file $DESKTOP"* | "key "* | "value "*) ;; *) kept "$item" ;; esac
  done
}

# A name ending in one dot loses it anywhere in a path, unlike a blank.
scenario_trailing_dot() {
  S_WHAT="tail with a trailing dot: dropped, the paths name the install directory"
  S_TAIL="$INSTALL."
  package
  run_from "$ELSEWHERE"
}

scenario_cwd_install_dir() {
  S_WHAT="the program's current directory is the install directory"
  S_CWD=$INSTALL
  package
  run_from "$ELSEWHERE"
  kept "dir $INSTALL"
}

scenario_trailing_blank_last() {
  S_WHAT="tail with a trailing blank: as the last name of a path it is trimmed"
  S_TAIL='C:\Apps\Empty '
  dir_item 'C:\Apps\Empty'
  package_registry
  run_from "$ELSEWHERE"
}

scenario_nothing_installed() {
  S_WHAT="nothing installed: every row fails, the run still ends with 0"
  S_END=enter
  key_item "$UNINSTALL"
  run_from "$ELSEWHERE"
  kept "key $UNINSTALL"
}

scenario_minimised() {
  S_WHAT="started minimised (SW_SHOWMINNOACTIVE): the show state is used"
  S_SHOW=7
  package
  run_from "$ELSEWHERE"
}

scenario_tiny_screen() {
  S_WHAT="screen one pixel smaller than the dialog: the half of -1 truncates to 0"
  S_SCREEN=$(( DIALOG_WIDTH - 1 ))x$(( DIALOG_HEIGHT - 1 ))
  S_END=enter
  package
  run_from "$ELSEWHERE"
}

scenario_planted_dll() {
  S_WHAT="a comctl32.dll planted beside the program, native DLLs preferred: it is not loaded"
  S_PLANT='C:\Temp\comctl32.dll' S_TRACE_LOADS=1
  package
  run_from "$ELSEWHERE"
  file_item "$S_PLANT"
  kept "file $S_PLANT"
}

scenario_no_dialog() {
  S_WHAT="the template names a class that does not exist: no dialog, the rows run, status 1"
  S_BROKEN_TEMPLATE=1 S_MODE=no-dialog
  package
  run_from "$ELSEWHERE"
}

scenario_dpi_144() {
  S_WHAT="a display at 144 dpi: the dialog laid out at 1.5 times, no text cut"
  S_DPI=144 S_END=enter
  package
  run_from "$ELSEWHERE"
}

# 64-bit Windows: the package in the 32-bit program folder, its entry in the
# 32-bit registry view, and an entry of the same name in the 64-bit view,
# another program's, that must stay.
wow64_package() {
  local dir='C:\Program Files (x86)\Marlith'
  S_TAIL=$dir
  package_files "$dir"
  file_item "$dir\\marlun.exe"
  key_item "$WOW64_UNINSTALL\\marlith"
  value_item "$WOW64_UNINSTALL\\marlith" UninstallString "$dir\\marlun.exe $dir"
  value_item "$WOW64_UNINSTALL\\marlith" DisplayName MARLITH
  key_item "$PACKAGE_KEY"
  value_item "$PACKAGE_KEY" UninstallString 'C:\Program Files\Other\remove.exe'
  value_item "$PACKAGE_KEY" DisplayName 'Other 64-bit program'
  file_item "$DESKTOP\\marlith.lnk"
  kept "key $PACKAGE_KEY" "value $PACKAGE_KEY|UninstallString" "value $PACKAGE_KEY|DisplayName"
}

scenario_wow64_package() {
  S_WHAT="64-bit Windows: 32-bit view's entry and the files go, the 64-bit view's entry stays"
  wow64_package
  run_from "$ELSEWHERE"
}

scenario_wow64_from_install_dir() {
  S_WHAT="64-bit Windows, run from the install directory, OK clicked"
  S_END=click
  wow64_package
  run_from "$S_TAIL\\marlun.exe"
  kept "file $S_TAIL\\marlun.exe" "dir $S_TAIL"
}

# As a deployment agent's service runs the UninstallString: on a window station
# no one sees, where no one could press OK.
scenario_unseen_station() {
  S_WHAT="started on a window station no one sees: the run ends by itself with 0"
  S_STATION=unseen
  package
  run_from "$INSTALL\\marlun.exe"
  kept "file $INSTALL\\marlun.exe" "dir $INSTALL"
}

# Started hidden, as a script or an installer may start an uninstaller it
# waits for: the dialog is never visible, so no one could press OK.
started_hidden() {
  S_WHAT="started with show state $1 ($2): the dialog stays unseen, the run ends by itself with 0"
  S_SHOW=$1 S_MODE=hidden
  package
  run_from "$ELSEWHERE"
}
scenario_hidden_start() { started_hidden 0 SW_HIDE; }
scenario_show_state_12() { started_hidden 12 "a value ShowWindow refuses"; }
scenario_show_state_65535() { started_hidden 65535 "a value ShowWindow refuses"; }

# Another program's thread posts to the program's thread without pause, from
# the first file row on for 10 s: every row still runs within 5 s, and where
# no one sees the dialog the program still ends by itself.
scenario_flood() {
  S_WHAT="a flood of posted messages during the run: the rows all run while it goes on"
  S_FLOOD=1
  package
  run_from "$ELSEWHERE"
}

scenario_flood_unseen_station() {
  S_WHAT="a flood of posted messages on a window station no one sees: the run ends by itself"
  S_FLOOD=1 S_STATION=unseen
  package
  run_from "$INSTALL\\marlun.exe"
  kept "file $INSTALL\\marlun.exe" "dir $INSTALL"
}
