#!/usr/bin/env bash
# The scripts a person starts with: each answers --help with its usage and builds, installs and
# starts nothing; the package check asks dpkg once for all packages, prints nothing when all are
# installed and installs only the missing ones. cmake, ninja, apt-get, sudo and dpkg-query are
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

if ((failures > 0)); then exit 1; fi
echo "the $checked scripts answer --help without building; the package check asks dpkg once"
