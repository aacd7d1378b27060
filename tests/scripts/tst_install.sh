#!/usr/bin/env bash
# The install step of `make install`, run against stand-ins for id, sudo, cmake and chown: it
# copies as the user where the user can write, through sudo elsewhere, and says what to do when
# neither works. Writability is the real one: as root, the script runs as nobody.
# Usage: tst_install.sh PATH/TO/scripts
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIP: running as root without setpriv, a folder cannot be closed to the script"
    exit 0
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The scripts are copied where that user can read them.
mkdir "$work/scripts" "$work/bin" "$work/build" "$work/system" "$work/own"
cp "$1/install.sh" "$1/as-root.sh" "$work/scripts/"
for tool in env true; do ln -s "$(type -P "$tool")" "$work/bin/$tool"; done
cat >"$work/bin/id" <<'FAKE'
#!/bin/bash
echo 1000
FAKE
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/bash
echo "cmake $* ${SUDO_RAN:+(sudo)}" >>"$FAKE_LOG"
FAKE
cat >"$work/bin/chown" <<'FAKE'
#!/bin/bash
echo "chown $* ${SUDO_RAN:+(sudo)}" >>"$FAKE_LOG"
FAKE
# shellcheck source=tests/scripts/fake_sudo.sh
source "${BASH_SOURCE[0]%/*}/fake_sudo.sh"
write_fake_sudo "$work/bin/sudo"
chmod +x "$work/bin/"*
cp -a "$work/bin" "$work/nosudo" && rm "$work/nosudo/sudo"
touch "$work/log"
chmod 755 "$work" && chmod 777 "$work/own" && chmod 555 "$work/system" && chmod 666 "$work/log"

# check NAME PREFIX SUDO EXPECTED_EXIT EXPECTED_CALLS OUTPUT_PATTERN
check() {
  local name=$1 prefix=$2 sudo=$3 expected_exit=$4 expected_calls=$5 pattern=$6
  local bin="$work/bin"
  [ "$sudo" = none ] && bin="$work/nosudo"
  : >"$work/log"
  local output exit_code calls
  output=$(cd "$work" && "${as_user[@]}" env PATH="$bin" FAKE_LOG="$work/log" FAKE_SUDO="$sudo" \
    "$BASH" scripts/install.sh build "$prefix" 2>&1 </dev/null)
  exit_code=$?
  calls=$(cat "$work/log")
  if [ "$exit_code" != "$expected_exit" ] || [ "$calls" != "$expected_calls" ] || ! [[ "$output" =~ $pattern ]]; then
    echo "FAIL: $name"
    echo "  exit $exit_code (expected $expected_exit)"
    echo "  calls:    '$calls'"
    echo "  expected: '$expected_calls'"
    echo "  output: $output"
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

check "a prefix of the user's own: no sudo, and where the programs are if PATH lacks it" "$work/own/local" \
  nopassword 0 "cmake --install $work/build --prefix $work/own/local " \
  "^velmora and velmora-cli are in $work/own/local/bin, which is not on your PATH yet: open a new login session \\(~/\\.local/bin joins it at login once it exists\\), or for this shell: export PATH=\"$work/own/local/bin:\\\$PATH\"$"
check "a relative prefix below a folder of the user's" "own/dist" refused 0 \
  "cmake --install $work/build --prefix own/dist " "are in $work/own/dist/bin, which is not on your PATH yet"
# Its bin is the PATH of the check; not the user's to write, so through sudo.
check "a prefix on the PATH: nothing to say" "$work" nopassword 0 "cmake --install $work/build --prefix $work (sudo)
chown 1000:1000 $work/build/install_manifest.txt (sudo)" '^$'

check "a system prefix through sudo; the build tree stays the user's" "$work/system/local" nopassword 0 \
  "cmake --install $work/build --prefix $work/system/local (sudo)
chown 1000:1000 $work/build/install_manifest.txt (sudo)" "are in $work/system/local/bin, which is not on your PATH yet"

check "a system prefix without sudo: install for yourself, or ask" "$work/system" none 1 "" \
  "needs root, and sudo is not available\. Either install for yourself:
  make install PREFIX=\\\$HOME/\.local
or ask an administrator to run \(as root, or with sudo in front\):
  cmake --install $work/build --prefix $work/system$"
check "a system prefix that sudo refuses" "$work/system" refused 1 "" \
  "needs root, and sudo cannot run it here without asking for a password\."

[ "$failures" -eq 0 ]
