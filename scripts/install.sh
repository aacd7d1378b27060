#!/usr/bin/env bash
# Installs a built tree into PREFIX: what `make install` runs once the programs are built. As
# the user when PREFIX can be written (a prefix in the home folder), through sudo otherwise
# (the default /usr/local), as scripts/install-deps.sh does for packages.
# Usage: scripts/install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$2
install_command=(cmake --install "$build" --prefix "$prefix")

# The install creates what is missing below the nearest folder that exists.
existing=$prefix
while [ ! -d "$existing" ]; do
  case $existing in
    */*)
      existing=${existing%/*}
      existing=${existing:-/}
      ;;
    *) existing=. ;;
  esac
done
# A shell finds the programs only where PATH says. Debian's ~/.profile adds ~/.local/bin only
# when it exists at login: the first install there is found from the next login on.
say_where() {
  local bin=$prefix/bin
  [[ $bin == /* ]] || bin=$PWD/$bin
  case ":$PATH:" in
    *":$bin:"*) ;;
    *)
      echo "velmora and velmora-cli are in $bin, which is not on your PATH yet: open a new login" \
        "session (~/.local/bin joins it at login once it exists), or for this shell: export PATH=\"$bin:\$PATH\""
      ;;
  esac
}

if [ -w "$existing" ]; then
  "${install_command[@]}"
  say_where
  exit 0
fi

here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
# shellcheck source=scripts/as-root.sh
source "$here/as-root.sh"
if ! find_root "Installing into $prefix"; then
  echo "Installing into $prefix needs root, and $root_problem. Either install for yourself:" >&2
  echo "  make install PREFIX=\$HOME/.local" >&2
  printf "or ask an administrator to run (as root, or with sudo in front):\n " >&2
  printf ' %q' "${install_command[@]}" >&2
  echo >&2
  exit 1
fi
"${as_root[@]}" "${install_command[@]}"
# The install leaves its list of files in the build tree, which stays the user's.
"${as_root[@]}" chown "$(id -u):$(id -g)" "$build/install_manifest.txt"
say_where
