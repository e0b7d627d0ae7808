# Paired timings for the benchmark scripts (sourced, not run): two commands in turn, the first
# of a pair alternating, so that a machine whose speed drifts moves both, and the median of the
# ratios pair by pair. The caller sets `runs` and defines the functions run_a and run_b, and
# sets status=0 before its first check.

check() {  # VALUE GOAL at-most|at-least: sets verdict to "met" or "MISSED" (and status to 1)
  if awk -v v="$1" -v g="$2" -v k="$3" 'BEGIN { exit !(k == "at-most" ? v <= g : v >= g) }'; then
    verdict=met
  else
    verdict=MISSED
    status=1
  fi
}

milliseconds() {  # the wall time of the command in milliseconds, its output thrown away
  local start end  # bash's own clock: no process is started around the command
  start=$EPOCHREALTIME
  "$@" >/dev/null
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
}

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

paired() {  # runs run_a and run_b in turn `runs` times; sets a_ms, b_ms, ratio, ratio_spread
  local a=() b=() ratios=() ta tb run
  run_a >/dev/null; run_b >/dev/null  # warm-up
  for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then
      ta=$(milliseconds run_a); tb=$(milliseconds run_b)
    else
      tb=$(milliseconds run_b); ta=$(milliseconds run_a)
    fi
    a+=("$ta") b+=("$tb")
    ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f\n", x / y }')")
  done
  a_ms=$(printf '%s\n' "${a[@]}" | median)
  b_ms=$(printf '%s\n' "${b[@]}" | median)
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  ratio_spread="$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1) to $(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)"
}
