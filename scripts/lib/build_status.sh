# follow_build LOG [SHOW]: reads a build's output on standard input, keeps all of it in LOG and,
# when SHOW is "yes", shows one status line on standard error: the step ninja is at out of all,
# and what it does, cut to the terminal's width; what comes before the steps (packages,
# configuring) shows as it comes. Ninja names a step when it ends, so while a long one runs
# (generating the data tables takes half a minute) the line says, every second, how long the
# next step has been running and never looks stuck. The line is cleared at the end.
follow_build() {
  local log=$1 show=${2:-no} line="" partial="" text="" columns since=$SECONDS waited status
  columns=$(tput cols 2>/dev/null || echo 80)
  [[ $columns =~ ^[0-9]+$ && $columns -gt 10 ]] || columns=80
  : >"$log"
  draw_status() {
    [[ $show == yes && -n $text ]] || return 0
    local shown=$text
    waited=$((SECONDS - since))
    if ((waited >= 3)); then shown="$text; the next step has run ${waited}s"; fi
    printf '\r\033[K%s' "${shown:0:$((columns - 1))}" >&2
  }
  while :; do
    if IFS= read -r -t 1 line; then
      line=$partial$line
      partial=""
    else
      status=$?
      # A timeout keeps what was read of the line so far; anything else is the end.
      if ((status > 128)); then
        partial+=$line
        draw_status
        continue
      fi
      line=$partial$line
      [[ -z $line ]] && break
      partial=""
      status=end
    fi
    printf '%s\n' "$line" >>"$log"
    if [[ -n $line ]]; then
      if [[ $line =~ ^\[[0-9]+/[0-9]+\]\  ]]; then
        text=$line
      else
        text="Preparing: $line"
      fi
      since=$SECONDS
      draw_status
    fi
    [[ $status == end ]] && break
    status=""
  done
  if [[ $show == yes ]]; then printf '\r\033[K' >&2; fi
}

# first_build_notice TREE WHO: before the first build of TREE, says on standard error what it
# costs. Measured: about 30 CPU-minutes of compiling and generating the data tables, 20 minutes
# of wall time at a load of 25-37 on 8 cores.
first_build_notice() {
  [[ -f $1/build.ninja ]] && return 0
  echo "$2: the first build of $1/ compiles and generates the data tables, about 30 CPU-minutes:" \
       "some 5 minutes on 8 idle cores, 20 or more on a busy or small machine. Later builds" \
       "redo only what changed." >&2
}
