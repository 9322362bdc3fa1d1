# A scenario's machine as a list of items (files, directories, registry keys
# and values), prepared on a drive folder and registry, and read back after
# the run. Shared by the Wine and the hosted runs, so both are held to the
# same expectations.
#
# Items: "file C:\...", "dir C:\...", "key HKLM\...", "value HKLM\...|Name".

ITEMS=()          # every item the scenario prepared, in order
KEPT=()           # the items expected to remain after the run
READ_ONLY=()      # files prepared without write permission
EXE_COPIES=()     # Windows paths where a copy of the program is placed
VALUE_DATA=()     # "key|name|data" for every prepared value
LINKS=()          # "C:\link|C:\target": ordinary users' links, made after the items

file_item() { ITEMS+=("file $1"); }
dir_item() { ITEMS+=("dir $1"); }
# Marks a file read-only, adding it as an item when it is not one yet.
read_only_file() {
  local item
  for item in "${ITEMS[@]}"; do [ "$item" = "file $1" ] && { READ_ONLY+=("$1"); return; }; done
  file_item "$1"
  READ_ONLY+=("$1")
}
exe_copy() { file_item "$1"; EXE_COPIES+=("$1"); }
key_item() { ITEMS+=("key $1"); }
value_item() { ITEMS+=("value $1|$2"); VALUE_DATA+=("$1|$2|$3"); }
kept() { KEPT+=("$@"); }
link_item() { LINKS+=("$1|$2"); }
# Leaves out the items at or below a Windows path (nothing is made there).
drop_items() {
  local prefix=${1,,} item rest kept_items=()
  for item in "${ITEMS[@]}"; do
    rest=${item#* }
    rest=${rest,,}
    [[ $rest == "$prefix" || $rest == "$prefix\\"* ]] || kept_items+=("$item")
  done
  ITEMS=("${kept_items[@]}")
}

# C:\a\b under the folder that stands for drive C:.
unix_path() {
  local drive_folder=$1 windows_path=$2
  local rest=${windows_path#[Cc]:}
  rest=${rest//\\//}
  printf '%s%s' "$drive_folder" "$rest"
}

# Creates the file-system items under the drive folder; program copies come
# from $2.
prepare_files() {
  local drive_folder=$1 program=$2 item path
  for item in "${ITEMS[@]}"; do
    case $item in
      "dir "*) mkdir -p "$(unix_path "$drive_folder" "${item#dir }")" ;;
    esac
  done
  for item in "${ITEMS[@]}"; do
    [[ $item == "file "* ]] || continue
    path=$(unix_path "$drive_folder" "${item#file }")
    mkdir -p "$(dirname "$path")"
    printf 'marlith test file: %s\n' "${item#file }" >"$path"
  done
  for item in "${EXE_COPIES[@]}"; do
    path=$(unix_path "$drive_folder" "$item")
    mkdir -p "$(dirname "$path")"
    cp --remove-destination "$program" "$path"
  done
  for item in "${READ_ONLY[@]}"; do chmod a-w "$(unix_path "$drive_folder" "$item")"; done
  # Relative links, so that they lead to the same place in every drive folder;
  # owned by an ordinary user (Wine counts every file as the prefix user's).
  local link
  for link in "${LINKS[@]}"; do
    path=$(unix_path "$drive_folder" "${link%%|*}")
    mkdir -p "$(dirname "$path")"
    ln -sr "$(unix_path "$drive_folder" "${link#*|}")" "$path"
    [ "$(id -u)" != 0 ] || chown -h 1000:1000 "$path"
  done
}

# Keys to create, including those that get values, each once and in order.
prepared_keys() {
  local item row
  for item in "${ITEMS[@]}"; do
    case $item in
      "key "*) printf '%s\n' "${item#key }" ;;
      "value "*) row=${item#value }; printf '%s\n' "${row%|*}" ;;
    esac
  done | awk '!seen[tolower($0)]++'
}

# Full root names, as registry-editor files write them.
full_key_name() {
  local key=$1
  case $key in
    HKLM\\*) key="HKEY_LOCAL_MACHINE${key#HKLM}" ;;
    HKCU\\*) key="HKEY_CURRENT_USER${key#HKCU}" ;;
    HKCR\\*) key="HKEY_CLASSES_ROOT${key#HKCR}" ;;
    HKUS\\*) key="HKEY_USERS${key#HKUS}" ;;
  esac
  printf '%s' "$key"
}

# The prepared keys and values as a registry-editor file (version 5).
registry_file_text() {
  local key row
  printf 'Windows Registry Editor Version 5.00\r\n'
  while IFS= read -r key; do
    printf '\r\n[%s]\r\n' "$(full_key_name "$key")"
    for row in "${VALUE_DATA[@]}"; do
      local row_key=${row%%|*} rest=${row#*|}
      [ "${row_key,,}" = "${key,,}" ] || continue
      local data=${rest#*|}
      data=${data//\\/\\\\}
      printf '"%s"="%s"\r\n' "${rest%%|*}" "${data//\"/\\\"}"
    done
  done < <(prepared_keys)
}

# "key <name>" and "value <key>|<name>" lines, lower case, from a
# registry-editor file in UTF-8 or UTF-16 with BOM.
registry_listing() {
  local file=$1
  if [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$file"
  else
    cat "$file"
  fi | awk '
    { sub(/\r$/, "") }
    /^\[/ { key = tolower(substr($0, 2, length($0) - 2)); print "key " key; next }
    /^"/ { name = $0; sub(/^"/, "", name); sub(/"=.*$/, "", name); print "value " key "|" tolower(name) }'
}

# True when an item is present: files on the drive folder, registry items in
# the listing.
item_present() {
  local drive_folder=$1 listing=$2 item=$3 path
  case $item in
    "file "*) path=$(unix_path "$drive_folder" "${item#file }"); [ -f "$path" ] ;;
    "dir "*) path=$(unix_path "$drive_folder" "${item#dir }"); [ -d "$path" ] ;;
    "key "*)
      local wanted
      wanted="key $(full_key_name "${item#key }")"
      grep -qxF "${wanted,,}" "$listing"
      ;;
    "value "*)
      local row=${item#value }
      local wanted
      wanted="value $(full_key_name "${row%|*}")|${row##*|}"
      grep -qxF "${wanted,,}" "$listing"
      ;;
  esac
}

is_kept() {
  local item=$1 expected
  for expected in "${KEPT[@]}"; do [ "$expected" = "$item" ] && return 0; done
  return 1
}

# One check line for the end state: the items left against those expected.
check_end_state() {
  local label=$1 drive_folder=$2 listing=$3 item present=() wrong=()
  for item in "${KEPT[@]}"; do
    local known=no candidate
    for candidate in "${ITEMS[@]}"; do [ "$candidate" = "$item" ] && known=yes; done
    [ $known = yes ] || wrong+=("expected item never prepared: $item")
  done
  for item in "${ITEMS[@]}"; do
    if item_present "$drive_folder" "$listing" "$item"; then
      present+=("$item")
      is_kept "$item" || wrong+=("still there: $item")
    else
      is_kept "$item" && wrong+=("removed: $item")
    fi
  done
  local removed=$((${#ITEMS[@]} - ${#present[@]}))
  if [ ${#wrong[@]} -eq 0 ]; then
    local shown=("${present[@]:0:6}")
    [ ${#present[@]} -le 6 ] || shown+=("and $((${#present[@]} - 6)) more")
    echo "ok   $label: end state: $removed of ${#ITEMS[@]} items removed, kept: [$(join_items "${shown[@]}")]"
  else
    local listed=("${wrong[@]:0:12}")
    [ ${#wrong[@]} -le 12 ] || listed+=("and $((${#wrong[@]} - 12)) more")
    echo "FAIL $label: end state ($(join_items "${listed[@]}"))"
  fi
}

join_items() {
  local IFS=';'
  printf '%s' "$*" | sed 's/;/; /g'
}
