#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, on the C++ sources changed since BASE (the commit
# before HEAD unless told), uncommitted changes included: every change keeps the habit without
# the whole tree being checked each time.
# Usage: scripts/tidy-changed.sh BUILD_DIR [BASE]
set -euo pipefail
build=$(cd "$1" && pwd)
base=${2:-HEAD~1}
cd "$(dirname "$0")/.."
if ! git rev-parse --verify -q "$base^{commit}" >/dev/null 2>&1; then
  echo "tidy: no $base to compare with (not a git checkout, or a shallow one): nothing checked"
  exit 0
fi
mapfile -t files < <(git diff --name-only --diff-filter=AMR "$base" -- 'src/*.cpp' 'host/*.cpp' 'cli/*.cpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ source changed since $base"
  exit 0
fi
echo "tidy: ${#files[@]} source(s) changed since $base"
# One file per run, as many at once as there are cores; what clang-tidy says of headers is noise.
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc 2>/dev/null || echo 2)" \
  clang-tidy -p "$build" --quiet 2> >(grep -v ' warnings\? generated\.$' >&2)
