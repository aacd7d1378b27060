#!/usr/bin/env bash
# The install script, run against stand-ins for id, sudo, dpkg-query and apt-get: who runs
# apt, with which packages, and what the user reads when it cannot.
# Usage: tst_install_deps.sh PATH/TO/install-deps.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir "$work/bin"
ln -s "$(command -v env)" "$work/bin/env"
cat >"$work/bin/id" <<'FAKE'
#!/bin/bash
echo "$FAKE_UID"
FAKE
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/bash
# Answers for the packages of FAKE_INSTALLED; silent, and failing, for the others.
shift 2
status=0
for name in "$@"; do
  if [[ " $FAKE_INSTALLED " == *" $name "* ]]; then echo "$name installed"; else status=1; fi
done
exit $status
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $* ${SUDO_RAN:+(sudo)}" >>"$FAKE_LOG"
echo "Reading package lists... (apt's own progress)"
if [ "$1" = install ] && [ -n "${FAKE_OFFLINE:-}" ]; then
  echo "E: Failed to fetch http://deb.debian.org/debian/pool/main/q/qpdf/qpdf.deb" >&2
  exit 100
fi
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/bin/bash
SUDO_RAN=1 exec "$@"
FAKE
chmod +x "$work/bin/"*

run_packages="g++ cmake ninja-build pkg-config qt6-base-dev qt6-pdf-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libsqlitecpp-dev libsqlite3-dev nlohmann-json3-dev libssl-dev fonts-noto-core fonts-material-design-icons-iconfont"

# check NAME EXPECTED_EXIT EXPECTED_APT_CALLS OUTPUT_PATTERN [without sudo] -- PURPOSES
check() {
  local name=$1 expected_exit=$2 expected_calls=$3 pattern=$4 with_sudo=$5
  shift 6
  local bin="$work/bin"
  if [ "$with_sudo" = no ]; then
    bin="$work/nosudo"
    rm -rf "$bin" && cp -a "$work/bin" "$bin" && rm "$bin/sudo"
  fi
  : >"$work/log"
  local output exit_code
  output=$(PATH="$bin" FAKE_LOG="$work/log" "$BASH" "$script" "$@" 2>&1)
  exit_code=$?
  local calls
  calls=$(cat "$work/log")
  if [ "$exit_code" != "$expected_exit" ] || [ "$calls" != "$expected_calls" ] || ! [[ "$output" =~ $pattern ]]; then
    echo "FAIL: $name"
    echo "  exit $exit_code (expected $expected_exit)"
    echo "  apt calls: '$calls'"
    echo "  expected:  '$expected_calls'"
    echo "  output: $output"
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

export FAKE_UID=0 FAKE_INSTALLED="$run_packages" FAKE_OFFLINE=
check "everything there: nothing to do" 0 "" '^$' yes -- run

export FAKE_INSTALLED="$run_packages poppler-utils"
check "tests need qpdf, and only that" 0 \
  "apt-get update 
apt-get install -y --no-install-recommends qpdf " "Reading package lists\.\.\. \(apt's own progress\)" yes -- test

export FAKE_INSTALLED="$run_packages"
check "running never needs fuzzing or screenshot tools" 0 "" '^$' yes -- run

export FAKE_UID=1000 FAKE_INSTALLED="${run_packages/qt6-pdf-dev /}"
check "a user with sudo" 0 \
  "apt-get update (sudo)
apt-get install -y --no-install-recommends qt6-pdf-dev (sudo)" "Installing: qt6-pdf-dev" yes -- run

check "a user without sudo is told what an administrator runs" 1 "" \
  "  apt-get update && apt-get install -y --no-install-recommends qt6-pdf-dev poppler-utils qpdf
then run this command again\.$" no -- test

export FAKE_UID=0 FAKE_OFFLINE=1
check "offline: one line says what and how to retry" 1 \
  "apt-get update 
apt-get install -y --no-install-recommends qt6-pdf-dev clang libclang-rt-14-dev " \
  "
Could not install qt6-pdf-dev clang libclang-rt-14-dev: check the network connection and the apt sources, then retry with: scripts/install-deps.sh fuzz$" \
  yes -- fuzz

check "an unknown purpose" 2 "" "unknown purpose 'tutto'" yes -- tutto

[ "$failures" -eq 0 ]
