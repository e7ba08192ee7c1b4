# Stage timing for scripts/test.sh, sourced. `stage NAME command...` runs the
# command and records its wall time and the CPU time (user and system) of
# every process it started and waited for; `print_stage_times` prints the
# table with a total row. A failing stage is recorded too, marked "failed",
# and its exit status is returned.

KIVO_STAGE_ROWS=()
KIVO_STAGE_T0=$(date +%s.%N)

KIVO_STAGE_TIMES=$(mktemp)

# Sets KIVO_CPU to the children's user and system seconds so far. `times`
# runs in this shell itself: in a subshell it would count only that
# subshell's own children.
_kivo_children_cpu() {
  times >"$KIVO_STAGE_TIMES"
  KIVO_CPU=$(sed -n 2p "$KIVO_STAGE_TIMES" | awk '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.2f %.2f", u[1] * 60 + u[2], s[1] * 60 + s[2] }')
}

stage() {
  local name=$1
  shift
  local t0 c0 t1 c1 rc=0 mark=""
  t0=$(date +%s.%N)
  _kivo_children_cpu
  c0=$KIVO_CPU
  echo "== $name"
  "$@" || rc=$?
  t1=$(date +%s.%N)
  _kivo_children_cpu
  c1=$KIVO_CPU
  [ "$rc" -eq 0 ] || mark="failed ($rc)"
  KIVO_STAGE_ROWS+=("$name|$t0|$t1|$c0|$c1|$mark")
  return "$rc"
}

print_stage_times() {
  local now
  now=$(date +%s.%N)
  rm -f "$KIVO_STAGE_TIMES"
  echo
  printf '%s\n' "${KIVO_STAGE_ROWS[@]}" | awk -F'|' -v start="$KIVO_STAGE_T0" -v now="$now" '
    function row(n, w, u, s, m) { printf "%-26s %8.0f %8.0f %8.0f  %s\n", n, w, u, s, m }
    BEGIN { printf "%-26s %8s %8s %8s\n", "stage", "wall s", "user s", "sys s" }
    NF >= 5 {
      split($4, a, " "); split($5, b, " ")
      w = $3 - $2; u = b[1] - a[1]; s = b[2] - a[2]
      tu += u; ts += s
      row($1, w, u, s, $6)
    }
    END {
      row("total", now - start, tu, ts, "")
      printf "%-26s %8.1f %8.1f\n", "  (minutes)", (now - start) / 60, (tu + ts) / 60
    }'
  echo "cores: $(nproc 2>/dev/null || echo '?'), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
