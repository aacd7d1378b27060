#!/usr/bin/env bash
# Seconds from `make run` to the application's window on screen, on a tree where everything is
# already built: the install check, the build's up-to-date check, the start and the first window.
# Runs on a virtual display; needs scripts/install-deps.sh screenshots (Xvfb, xdotool).
# Usage: bench/make_run_to_window.sh [RUNS]     (default 7; prints every run and the median)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

# A home of its own: the application never sees the user's database.
data=$(mktemp -d)
export XDG_DATA_HOME=$data/share XDG_CONFIG_HOME=$data/config

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
log=$(mktemp)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$log" "$data"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Starts `make run` in a session of its own, waits for the window, ends that session.
window_after_make_run() {
  setsid make --no-print-directory run >"$log" 2>&1 &
  local session=$! deadline=$((SECONDS + 60))
  until xdotool search --onlyvisible --name '^Velmora' >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$session" 2>/dev/null; then
      echo "no window from make run:" >&2
      cat "$log" >&2
      kill -- -"$session" 2>/dev/null
      exit 1
    fi
    sleep 0.01
  done
  date +%s.%N
  kill -- -"$session" 2>/dev/null || true
  wait "$session" 2>/dev/null || true
  # The next run must not find this window still there.
  while xdotool search --name '^Velmora' >/dev/null 2>&1; do sleep 0.05; done
}

window_after_make_run >/dev/null # builds whatever is missing before anything is timed

times=()
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  end=$(window_after_make_run)
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
  echo "run $run: ${times[-1]} s"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "median: %.2f s\n", t[int((NR + 1) / 2)] }'
