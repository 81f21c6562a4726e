# answer_help USAGE ARGS...: when the first of ARGS is --help or -h, prints USAGE on standard
# output and exits 0, before the script installs, builds or starts anything.
answer_help() {
  local usage=$1
  shift
  if [[ ${1:-} == --help || ${1:-} == -h ]]; then
    printf '%s\n' "$usage"
    exit 0
  fi
}
