#!/usr/bin/env bash
# Start-up of Kivo against a bare Qt widgets window, in the same run, on the
# same X display: the time until each is up and the peak memory (maximum
# resident set, from /usr/bin/time) of each, over several rounds taken in
# turn. Kivo signs in with the demo server's session, as scripts/run.sh
# does, and counts as up once its shell has connected to the IM server.
#
#   xvfb-run -a -s '-screen 0 1280x800x24' bench/startup_memory.sh [build dir] [rounds]
#
# The build dir (default build/release) must hold src/kivo,
# tests/kivo-fakezorq and bench/startup_bare_window. Prints one line per
# start and the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
rounds="${2:-5}"
kivo="$build/src/kivo"
fakezorq="$build/tests/kivo-fakezorq"
bare="$build/bench/startup_bare_window"
for program in "$kivo" "$fakezorq" "$bare"; do
  [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under xvfb-run" >&2; exit 1; }

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$fakezorq" >"$work/server.log" 2>&1 &
server_pid=$!
server_url=""
for _ in $(seq 1 100); do
  server_url="$(sed -n 's/^kivo-fakezorq listening on \(http[^ ]*\).*/\1/p' "$work/server.log" | head -n1)"
  [ -n "$server_url" ] && break
  sleep 0.1
done
[ -n "$server_url" ] || { echo "the demo server did not start" >&2; exit 1; }

# A fresh signed-in profile for each start of Kivo.
make_profile() {
  local profile="$1"
  rm -rf "$profile"
  mkdir -p "$profile/config/KivoIM" "$profile/data" "$profile/cache" "$profile/runtime"
  chmod 700 "$profile" "$profile/runtime"
  printf '{ "kivo.apiTarget": "%s", "kivo.resTarget": "%s" }\n' "$server_url" "$server_url" \
    >"$profile/config/KivoIM/defaults.json"
  (umask 077 && printf '{ "zorq_cookie": "demo-session-token" }\n' \
    >"$profile/config/KivoIM/secrets.json")
}

now_ms() { date +%s%3N; }

# Starts a program under /usr/bin/time, waits for the line that says it is
# up, lets it settle, ends it and prints "<ms to up> <peak KiB>".
measure() {
  local marker="$1"
  shift
  local out="$work/out" stats="$work/stats"
  : >"$out"
  local start
  start="$(now_ms)"
  ${MEASURE_ENV:-} /usr/bin/time -f '%M' -o "$stats" "$@" >"$out" 2>&1 &
  local timer=$!
  local up=""
  for _ in $(seq 1 3000); do
    if grep -qF "$marker" "$out"; then up=$(($(now_ms) - start)); break; fi
    sleep 0.01
  done
  # What it does in the first seconds after showing counts too.
  sleep 3
  pkill -TERM -P "$timer" || true
  wait "$timer" || true
  echo "${up:-timeout} $(tail -n1 "$stats")"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >"$work/bare" && : >"$work/kivo"
for round in $(seq 1 "$rounds"); do
  bare_line="$(measure shown "$bare")"
  echo "round $round bare window: up ${bare_line% *} ms, peak ${bare_line#* } KiB"
  echo "$bare_line" >>"$work/bare"
  make_profile "$work/profile"
  kivo_line="$(measure "handshake OK" env XDG_CONFIG_HOME="$work/profile/config" \
    XDG_DATA_HOME="$work/profile/data" XDG_CACHE_HOME="$work/profile/cache" \
    XDG_RUNTIME_DIR="$work/profile/runtime" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/profile/runtime/no-bus" "$kivo")"
  echo "round $round kivo: up ${kivo_line% *} ms, peak ${kivo_line#* } KiB"
  echo "$kivo_line" >>"$work/kivo"
done
bare_up="$(cut -d' ' -f1 "$work/bare" | median)"
bare_peak="$(cut -d' ' -f2 "$work/bare" | median)"
kivo_up="$(cut -d' ' -f1 "$work/kivo" | median)"
kivo_peak="$(cut -d' ' -f2 "$work/kivo" | median)"
awk -v u="$bare_up" -v p="$bare_peak" 'BEGIN { printf "median bare window: up %s ms, peak %.1f MiB\n", u, p / 1024 }'
awk -v u="$kivo_up" -v p="$kivo_peak" 'BEGIN { printf "median kivo:        up %s ms, peak %.1f MiB\n", u, p / 1024 }'
awk -v k="$kivo_peak" -v b="$bare_peak" 'BEGIN { printf "kivo / bare peak memory: %.2f\n", k / b }'
