#!/usr/bin/env bash
# The scripts a person starts with: each answers --help with its usage and builds, installs and
# starts nothing; the package check asks dpkg once for all packages, prints nothing when all are
# installed and installs only the missing ones; choose and unchoose add and take out "kep" and
# keep every other entry of the user's lists. cmake, ninja, apt-get, sudo and dpkg-query are
# stand-ins here that write down each call.
#   scripts_check.sh SOURCE_ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir "$work/bin"
calls="$work/calls"
for tool in cmake ninja apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$work/bin/$tool"
done
# Every package installed but those named in $MISSING_PACKAGES, as dpkg-query -W -f answers.
cat >"$work/bin/dpkg-query" <<EOF
#!/usr/bin/env bash
echo "dpkg-query \$*" >>"$calls"
status=0
for package in "\$@"; do
  [[ \$package == -* ]] && continue
  if [[ " \${MISSING_PACKAGES:-} " == *" \$package "* ]]; then
    echo "dpkg-query: no packages found matching \$package" >&2
    status=1
  else
    echo "\$package install ok installed"
  fi
done
exit \$status
EOF
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"

# --- --help -----------------------------------------------------------------------------------
checked=0
for script in "$root"/scripts/*.sh; do
  name=${script#"$root"/}
  : >"$calls"
  status=0
  out=$(bash "$script" --help 2>"$work/err") || status=$?
  checked=$((checked + 1))
  [[ $status -eq 0 ]] || fail "$name --help exited $status: $(cat "$work/err")"
  grep -q "^usage: $name" <<<"$out" || fail "$name --help printed no usage line: $out"
  [[ ! -s $calls ]] || fail "$name --help ran: $(cat "$calls")"
done
((checked > 0)) || fail "no script in $root/scripts"

# --- the package check ------------------------------------------------------------------------
: >"$calls"
out=$(bash "$root/scripts/install-deps.sh" 2>&1) || fail "install-deps.sh with everything installed failed: $out"
[[ -z $out ]] || fail "install-deps.sh with everything installed printed: $out"
[[ $(grep -c '^dpkg-query' "$calls") -eq 1 ]] || fail "install-deps.sh asked dpkg more than once: $(cat "$calls")"
grep -q '^apt-get' "$calls" && fail "install-deps.sh installed with everything installed"

: >"$calls"
out=$(MISSING_PACKAGES="xdotool openbox" bash "$root/scripts/install-deps.sh" 2>&1) ||
  fail "install-deps.sh with two packages missing failed: $out"
grep -q "installing: xdotool openbox" <<<"$out" || fail "install-deps.sh did not say what it installs: $out"
install=$(grep '^apt-get install' "$calls" || true)
[[ $install == *" xdotool openbox" && $(wc -w <<<"$install") -eq 7 ]] ||
  fail "install-deps.sh did not install exactly the two missing packages: $(cat "$calls")"

# --- choose and unchoose keep every entry of the user's lists ---------------------------------
choice="$root/scripts/lib/im_choice.py"
# name: command, the list, what add prints (or "unchanged"), what remove then prints
while IFS='|' read -r kind before after_add after_remove; do
  status=0
  added=$(python3 "$choice" "$kind" add kep "$before") || status=$?
  if [[ $after_add == unchanged ]]; then
    [[ $status -eq 3 ]] || fail "$kind add to $before changed it: $added"
    added=$before
  else
    [[ $status -eq 0 && $added == "$after_add" ]] || fail "$kind add to $before gave: $added"
  fi
  removed=$(python3 "$choice" "$kind" remove kep "$added") || fail "$kind remove from $added failed"
  [[ $removed == "$after_remove" ]] || fail "$kind remove from $added gave: $removed"
done <<'CASES'
gvariant|@as []|['xkb:us::eng', 'kep']|['xkb:us::eng']
gvariant|['xkb:de::ger', 'libpinyin']|['xkb:de::ger', 'libpinyin', 'kep']|['xkb:de::ger', 'libpinyin']
gvariant|['kep', 'xkb:us::eng']|unchanged|['xkb:us::eng']
CASES
out=$(python3 "$choice" fcitx5-items add kep "('de', [('keyboard-de', ''), ('pinyin', '')])")
[[ $out == $'de\n'"[('keyboard-de', ''), ('pinyin', ''), ('kep', '')]" ]] || fail "fcitx5-items add gave: $out"
out=$(python3 "$choice" fcitx5-items remove kep "('de', [('keyboard-de', ''), ('kep', ''), ('pinyin', '')])")
[[ $out == $'de\n'"[('keyboard-de', ''), ('pinyin', '')]" ]] || fail "fcitx5-items remove gave: $out"
# A profile with two groups and fcitx5's comments: the item goes to the first group of GroupOrder
# (here the second section), and taking it out gives back the very file.
cat >"$work/profile" <<'PROFILE'
[Groups/0]
# Group Name
Name=Other
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/1]
# Group Name
Name=Default
Default Layout=de
DefaultIM=pinyin

[Groups/1/Items/0]
# Name
Name=keyboard-de
# Layout
Layout=

[Groups/1/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
1=Other
PROFILE
cp "$work/profile" "$work/profile.before"
python3 "$choice" fcitx5-profile add kep "$work/profile" || fail "fcitx5-profile add failed"
grep -A1 -xF "[Groups/1/Items/2]" "$work/profile" | grep -qx "Name=kep" ||
  fail "fcitx5-profile add did not append kep to the first group: $(cat "$work/profile")"
[[ $(diff "$work/profile.before" "$work/profile" | grep -c '^<') -eq 0 ]] ||
  fail "fcitx5-profile add changed the user's entries: $(diff "$work/profile.before" "$work/profile")"
python3 "$choice" fcitx5-profile remove kep "$work/profile" || fail "fcitx5-profile remove failed"
cmp -s "$work/profile.before" "$work/profile" ||
  fail "add then remove did not give back the profile: $(diff "$work/profile.before" "$work/profile")"

if ((failures > 0)); then exit 1; fi
echo "the $checked scripts answer --help without building; the package check asks dpkg once; the user's lists keep their entries"
