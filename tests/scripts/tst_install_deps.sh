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
ln -s "$(type -P true)" "$work/bin/true"
terminal_runner=$(command -v script)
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
# shellcheck source=tests/scripts/fake_sudo.sh
source "${BASH_SOURCE[0]%/*}/fake_sudo.sh"
write_fake_sudo "$work/bin/sudo"
chmod +x "$work/bin/"*

run_packages="g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n libsqlitecpp-dev libsqlite3-dev nlohmann-json3-dev libssl-dev libargon2-dev zlib1g-dev fonts-noto-core fonts-material-design-icons-iconfont"

# check NAME EXPECTED_EXIT EXPECTED_CALLS OUTPUT_PATTERN SUDO -- PURPOSES
# SUDO is what sudo does (see fake_sudo.sh) or "none" when there is none; "@terminal" after it
# runs the script in a terminal of its own.
check() {
  local name=$1 expected_exit=$2 expected_calls=$3 pattern=$4 sudo=${5%@terminal} terminal=no
  [ "$sudo" = "$5" ] || terminal=yes
  shift 6
  local bin="$work/bin"
  if [ "$sudo" = none ]; then
    bin="$work/nosudo"
    rm -rf "$bin" && cp -a "$work/bin" "$bin" && rm "$bin/sudo"
  fi
  : >"$work/log"
  local output exit_code
  if [ "$terminal" = yes ]; then
    # script(1) gives the command a terminal, and passes on its exit status; the terminal
    # ends lines with a carriage return.
    output=$(PATH="$bin" FAKE_LOG="$work/log" FAKE_SUDO=$sudo \
      "$terminal_runner" -qec "$(printf '%q ' "$BASH" "$script" "$@")" /dev/null </dev/null | tr -d '\r')
  else
    output=$(PATH="$bin" FAKE_LOG="$work/log" FAKE_SUDO=$sudo "$BASH" "$script" "$@" 2>&1)
  fi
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
check "everything there: nothing to do" 0 "" '^$' nopassword -- run

test_tools="qpdf clang-tidy dpkg-dev file desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin"
export FAKE_INSTALLED="$run_packages poppler-utils"
check "tests need their checking tools, and only those" 0 \
  "apt-get update 
apt-get install -y --no-install-recommends $test_tools " "Reading package lists\.\.\. \(apt's own progress\)" nopassword -- test

export FAKE_INSTALLED="$run_packages poppler-utils $test_tools"
check "the package needs lintian besides the tests' tools, and each package once" 0 \
  "apt-get update 
apt-get install -y --no-install-recommends lintian " "Reading package lists" nopassword -- test package

export FAKE_INSTALLED="$run_packages"
check "running never needs fuzzing or screenshot tools" 0 "" '^$' nopassword -- run

export FAKE_UID=1000 FAKE_INSTALLED="${run_packages/qt6-svg-dev /}"
check "a user with sudo" 0 \
  "apt-get update (sudo)
apt-get install -y --no-install-recommends qt6-svg-dev (sudo)" "Installing: qt6-svg-dev" nopassword -- run

# What an administrator is told to run works as one command with sudo in front.
admin_command="Ask an administrator to run \(as root, or with sudo in front\):
  sh -c 'apt-get update && apt-get install -y --no-install-recommends qt6-svg-dev poppler-utils $test_tools'
then run this command again\.$"
check "a user without sudo is told what an administrator runs" 1 "" \
  "and sudo is not available\. $admin_command" none -- test

check "a user sudo refuses is told what an administrator runs, without a password asked" 1 "" \
  "^Missing packages: qt6-svg-dev poppler-utils $test_tools
Installing them needs root, and sudo cannot run it here without asking for a password\. $admin_command" \
  refused -- test

check "in a terminal, sudo may ask for the password once" 0 \
  "sudo -v
apt-get update (sudo)
apt-get install -y --no-install-recommends qt6-svg-dev (sudo)" \
  "Installing qt6-svg-dev needs root: sudo asks for your password\.
Installing: qt6-svg-dev" password@terminal -- run

check "in a terminal, a user sudo refuses is told what an administrator runs, not to check the network" 1 \
  "sudo -v" "Installing them needs root, and sudo did not allow it\. $admin_command" refused@terminal -- test

export FAKE_UID=0 FAKE_OFFLINE=1
check "offline: one line says what and how to retry" 1 \
  "apt-get update 
apt-get install -y --no-install-recommends qt6-svg-dev clang libclang-rt-14-dev " \
  "
Could not install qt6-svg-dev clang libclang-rt-14-dev: check the network connection and the apt sources, then retry with: scripts/install-deps.sh fuzz$" \
  nopassword -- fuzz

check "an unknown purpose" 2 "" "unknown purpose 'tutto'" nopassword -- tutto

[ "$failures" -eq 0 ]
