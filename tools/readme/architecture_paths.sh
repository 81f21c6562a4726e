#!/usr/bin/env bash
# Checks that every path of the source tree a document names exists: each word of the form
# FOLDER/... whose FOLDER is a top-level folder of the tree, as a file or a folder, or as a
# module named without its extension (`CoreSource/split/py_splitter` for its .h and .cpp).
# Prints the paths that do not exist and exits 1 when there are any.
#   architecture_paths.sh SOURCE_ROOT DOCUMENT
set -euo pipefail
root=$(cd "$1" && pwd)
document=$2

declare -A top_folders=()
for folder in "$root"/*/; do
  folder=${folder%/}
  folder=${folder##*/}
  # Build trees and test logs are made, not part of the tree.
  [[ $folder == build* || $folder == Testing ]] && continue
  top_folders[$folder]=1
done

exists() {
  local path=$1 extension
  # A pattern (`platform/desktop/desktop_*`) names the files it matches: one at least must exist.
  if [[ $path == *'*'* ]]; then
    compgen -G "$root/$path" >/dev/null
    return
  fi
  [[ -e "$root/$path" ]] && return 0
  for extension in h cpp c sh cmake md txt; do
    [[ -e "$root/$path.$extension" ]] && return 0
  done
  return 1
}

missing=0
checked=0
while IFS= read -r word; do
  # A sentence's full stop is not part of the path; a brace list (`dyc{2..7}`) names files the
  # programs write, not files of the tree.
  [[ $word == *'{' ]] && continue
  word=${word%.}
  word=${word%/}
  first=${word%%/*}
  [[ -n $first && -n ${top_folders[$first]:-} ]] || continue
  checked=$((checked + 1))
  if ! exists "$word"; then
    echo "$document names $word, which does not exist" >&2
    missing=$((missing + 1))
  fi
done < <(grep -oE '(^|[^A-Za-z0-9_.$/~-])[A-Za-z0-9_][A-Za-z0-9_.-]*/[A-Za-z0-9_./*-]*[{]?' "$document" |
         sed -E 's/^[^A-Za-z0-9_]//')

if ((checked == 0)); then
  echo "no path of the tree found in $document" >&2
  exit 1
fi
if ((missing > 0)); then
  echo "$missing of the $checked paths $document names do not exist" >&2
  exit 1
fi
echo "the $checked paths $document names exist"
