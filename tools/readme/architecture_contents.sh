#!/usr/bin/env bash
# Checks a document's contents list against its sections: every "## " section (but Contents) has
# a line in it, and every link there leads to a section (its anchor made as GitHub makes one:
# lower case, spaces to hyphens, other punctuation but - and _ dropped).
#   architecture_contents.sh DOCUMENT
set -euo pipefail
document=$1
anchor() {
  local text=${1,,}
  text=${text// /-}
  printf '%s' "$text" | tr -cd 'a-z0-9_\n-' | tr -d '\n'
}
declare -A anchors=()
sections=()
while IFS= read -r heading; do
  heading=${heading#\#\# }
  [[ $heading == Contents ]] && continue
  sections+=("$heading")
  anchors[$(anchor "$heading")]=1
done < <(grep '^## ' "$document")
contents=$(sed -n '/^## Contents/,/^## /p' "$document")
problems=0
while IFS= read -r target; do
  [[ -n ${anchors[$target]:-} ]] && continue
  echo "$document: the contents link #$target leads to no section" >&2
  problems=$((problems + 1))
done < <(grep -oE '\]\(#[^)]*\)' <<<"$contents" | sed -E 's/^\]\(#//; s/\)$//')
for heading in "${sections[@]}"; do
  grep -qF "](#$(anchor "$heading"))" <<<"$contents" && continue
  echo "$document: the section \"$heading\" is missing from the contents" >&2
  problems=$((problems + 1))
done
if ((problems > 0)); then exit 1; fi
echo "the contents of $document list its ${#sections[@]} sections"
