# Scenarios with links that an ordinary user planted on the way to the rows'
# targets. Each link leads to C:\Out, which holds a file of every name the
# rows would remove there: all of them must stay, and the rows elsewhere
# still act. Sourced after scenarios.sh, whose helpers they use.
#
# The link itself is no checked item: where a row's own target is a link,
# Windows (and the stand-in) remove the link, while Wine shows the program
# the link's target, so the row leaves it (README). The same holds for the
# install directory when a link in it stays.

SCENARIOS+=(user-link-data user-link-doc user-link-install-dir user-link-parent
  user-link-profile user-link-desktop separator-tail)

# The package with a user's link at $1 to C:\Out\$2; what the package had at
# and below $1 is made below C:\Out\$2 instead and must stay there.
linked_package() {
  local link=$1 out="C:\\Out\\$2" item rest
  local before=("${ITEMS[@]}")
  drop_items "$link"
  for item in "${before[@]}"; do
    rest=${item#* }
    [[ ${rest,,} == "${link,,}"* ]] || continue
    ITEMS+=("${item%% *} $out${rest:${#link}}")
    kept "${item%% *} $out${rest:${#link}}"
  done
  link_item "$link" "$out"
}

scenario_user_link_data() {
  S_WHAT="data is a user's link to another folder: the files there stay, the rest goes"
  package
  linked_package "$INSTALL\\data" data
  drop_items "$INSTALL"  # no dir $INSTALL item: it goes only with the link
  package_files_but data
  run_from "$ELSEWHERE"
}

scenario_user_link_doc() {
  S_WHAT="doc is a user's link to another folder: the files there stay, the rest goes"
  package
  linked_package "$INSTALL\\doc" doc
  drop_items "$INSTALL"
  package_files_but doc
  run_from "$ELSEWHERE"
}

scenario_user_link_install_dir() {
  S_WHAT="the install directory is a user's link: nothing behind it goes, the entry and shortcut do"
  package
  linked_package "$INSTALL" Marlith
  run_from "$ELSEWHERE"
}

scenario_user_link_parent() {
  S_WHAT="the install directory's parent is a user's link: nothing behind it goes"
  package
  linked_package 'C:\Apps' Apps
  run_from "$ELSEWHERE"
}

scenario_user_link_profile() {
  S_WHAT="the profile is a user's link: the shortcut behind it stays, the package goes"
  S_USERPROFILE='C:\Profiles\u1'
  package
  drop_items "$DESKTOP"
  file_item 'C:\Profiles\u1\Desktop\marlith.lnk'
  linked_package 'C:\Profiles\u1' u1
  run_from "$ELSEWHERE"
}

scenario_user_link_desktop() {
  S_WHAT="the Desktop folder is a user's link: the shortcut behind it stays, the package goes"
  S_USERPROFILE='C:\Profiles\u1'
  package
  drop_items "$DESKTOP"
  file_item 'C:\Profiles\u1\Desktop\marlith.lnk'
  linked_package 'C:\Profiles\u1\Desktop' Desktop
  run_from "$ELSEWHERE"
}

# The package's items in the install directory but those at and below
# $INSTALL\$1 and the install directory itself.
package_files_but() {
  local except="$INSTALL\\$1" item
  local saved=("${ITEMS[@]}")
  ITEMS=()
  package_files "$INSTALL"
  file_item "$INSTALL\\marlun.exe"
  drop_items "$except"
  local made=("${ITEMS[@]:1}")  # all but dir $INSTALL
  ITEMS=("${saved[@]}" "${made[@]}")
}

# A tail of separators alone: the paths below it would name \\doc, a server.
# Wine's relay trace of the file calls must show none that starts with two
# separators, and decoys at the drive root stay.
scenario_separator_tail() {
  S_WHAT="tail \\: no file call gets a path that names a server, the entry and shortcut go"
  S_TAIL='\' S_TRACE_FILES=1
  package_files 'C:'
  kept "${ITEMS[@]}"
  package_registry
  file_item "$DESKTOP\\marlith.lnk"
  run_from "$ELSEWHERE"
}
