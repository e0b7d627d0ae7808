# Paired timings for the benchmark scripts (sourced, not run): two commands in turn, the first
# of a pair alternating, so that a machine whose speed drifts moves both, and the median of the
# ratios pair by pair, of the wall times and of the processor times (user + system). The caller
# sets `runs` and defines the functions run_a and run_b (and, when each run needs it, prepare,
# which runs before every timed run, outside the timing, with the run's name: run_a or run_b),
# and sets status=0 before its first check. A benchmark exits with $status: 1 when a goal was missed.

check() {  # VALUE GOAL at-most|at-least: sets verdict to "met" or "MISSED" (and status to 1)
  if awk -v v="$1" -v g="$2" -v k="$3" 'BEGIN { exit !(k == "at-most" ? v <= g : v >= g) }'; then
    verdict=met
  else
    verdict=MISSED
    status=1
  fi
}

# The seconds in bash's `times` notation (0m0.123s).
times_seconds() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); print p[1] * 60 + p[2] }'; }

# The wall time and the processor time (user and system, its children's included) of the
# command in milliseconds, its output thrown away. Run in a subshell of its own, as $(...) does,
# so that `times` counts this command's processes alone.
measured() {
  local start end user system times_file=${TMPDIR:-/tmp}/paired-times.$BASHPID
  start=$EPOCHREALTIME  # bash's own clock: no process is started around the command
  "$@" >/dev/null
  end=$EPOCHREALTIME
  # `times` into a file: through a pipe it would run in a subshell that counts nothing.
  times >"$times_file"
  read -r user system < <(tail -n 1 "$times_file")
  rm -f "$times_file"
  awk -v s="$start" -v e="$end" -v u="$(times_seconds "$user")" -v y="$(times_seconds "$system")" \
    'BEGIN { printf "%.3f %.3f\n", (e - s) * 1000, (u + y) * 1000 }'
}

milliseconds() {  # the wall time of the command in milliseconds, its output thrown away
  local wall cpu
  read -r wall cpu < <(measured "$@")
  echo "$wall"
}

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
spread() { sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { print low " to " high }'; }

# One timed run of run_a or run_b after the optional prepare, whose processes are not counted:
# "wall cpu" in milliseconds.
timed_run() {
  if declare -F prepare >/dev/null; then prepare "$1"; fi
  (measured "$1")
}

# Runs run_a and run_b in turn `runs` times after a warm-up pair; sets a_ms, b_ms, ratio,
# ratio_spread (wall) and a_cpu_ms, b_cpu_ms, cpu_ratio, cpu_ratio_spread (processor time).
paired() {
  local a=() b=() a_cpu=() b_cpu=() ratios=() cpu_ratios=() ta tb ca cb run
  run_a >/dev/null; run_b >/dev/null
  for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then
      read -r ta ca < <(timed_run run_a); read -r tb cb < <(timed_run run_b)
    else
      read -r tb cb < <(timed_run run_b); read -r ta ca < <(timed_run run_a)
    fi
    a+=("$ta") b+=("$tb") a_cpu+=("$ca") b_cpu+=("$cb")
    ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f\n", x / y }')")
    cpu_ratios+=("$(awk -v x="$ca" -v y="$cb" 'BEGIN { printf "%.4f\n", (y > 0 ? x / y : 0) }')")
  done
  a_ms=$(printf '%s\n' "${a[@]}" | median)
  b_ms=$(printf '%s\n' "${b[@]}" | median)
  a_cpu_ms=$(printf '%s\n' "${a_cpu[@]}" | median)
  b_cpu_ms=$(printf '%s\n' "${b_cpu[@]}" | median)
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  ratio_spread=$(printf '%s\n' "${ratios[@]}" | spread)
  cpu_ratio=$(printf '%s\n' "${cpu_ratios[@]}" | median)
  cpu_ratio_spread=$(printf '%s\n' "${cpu_ratios[@]}" | spread)
}

# The processor sets a benchmark runs on, as taskset takes them, one a line: the first
# processor this process may use, the first two, and all of them (fewer lines on a machine
# with fewer processors), each followed by a tab and how many it holds.
processor_sets() {
  local allowed list=() part low high cpu
  allowed=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
  IFS=, read -r -a parts <<<"$allowed"
  for part in "${parts[@]}"; do
    low=${part%-*} high=${part#*-}
    for ((cpu = low; cpu <= high; cpu++)); do list+=("$cpu"); done
  done
  printf '%s\t1\n' "${list[0]}"
  ((${#list[@]} < 2)) || printf '%s,%s\t2\n' "${list[0]}" "${list[1]}"
  ((${#list[@]} < 3)) || printf '%s\t%s\n' "$allowed" "${#list[@]}"
}

processors_named() { [ "$1" = 1 ] && echo "1 processor" || echo "$1 processors"; }
