# shellcheck shell=bash
# The project's source as the working tree holds it, copied to another folder
# for a build there. Sourced by scripts/check-reproducible, scripts/release and
# tests/build/run.

# Copies the tracked and the new, not ignored files of the working tree at
# ROOT (as they are, deleted ones left out) into DEST, which must exist.
copy_source_tree() {
  local root=$1 dest=$2
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$dest"
}
