# follow_build LOG [SHOW]: reads a build's output on standard input, keeps all of it in LOG and,
# when SHOW is "yes", shows one status line on standard error: the step ninja is at out of all,
# and what it does, cut to the terminal's width; what comes before the steps (packages,
# configuring) shows as it comes. The line is cleared at the end.
follow_build() {
  local log=$1 show=${2:-no} line text columns
  columns=$(tput cols 2>/dev/null || echo 80)
  [[ $columns =~ ^[0-9]+$ && $columns -gt 10 ]] || columns=80
  : >"$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $show == yes && -n $line ]] || continue
    if [[ $line =~ ^\[[0-9]+/[0-9]+\]\  ]]; then
      text=$line
    else
      text="Preparing: $line"
    fi
    printf '\r\033[K%s' "${text:0:$((columns - 1))}" >&2
  done
  if [[ $show == yes ]]; then printf '\r\033[K' >&2; fi
}
