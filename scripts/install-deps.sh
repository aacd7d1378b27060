#!/usr/bin/env bash
# Installs the Debian packages that one purpose needs, and nothing for the others:
#   run          build and start the application (also what `make install` needs)
#   test         the above, and the tools the tests check the produced files with (the
#                package's tests skip lintian without `package`)
#   bench        the above for running, and Google Benchmark
#   fuzz         the above for running, and clang with libFuzzer
#   package      the above for running, and what makes and checks the Debian package
#   screenshots  a virtual display and the tools to look at the running application
# Usage: scripts/install-deps.sh PURPOSE...      (without a purpose: run)
# Quiet and quick when everything is already there. Needs root or sudo only to install; when
# neither will do, it prints the one command an administrator runs.
set -euo pipefail

packages_for() {
  case "$1" in
    run)
      echo g++ cmake ninja-build pkg-config \
        qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n \
        libsqlitecpp-dev libsqlite3-dev nlohmann-json3-dev libssl-dev libargon2-dev zlib1g-dev \
        fonts-noto-core fonts-material-design-icons-iconfont ;;
    # dpkg-dev and file: dpkg-shlibdeps, for the package's dependencies; xdg-utils, GIO and
    # shared-mime-info: the backup's type as a desktop resolves it.
    test)
      packages_for run
      echo poppler-utils qpdf clang-tidy dpkg-dev file desktop-file-utils appstream \
        shared-mime-info xdg-utils libglib2.0-bin ;;
    bench) packages_for run; echo libbenchmark-dev ;;
    fuzz) packages_for run; echo clang libclang-rt-14-dev ;;
    package) packages_for run; echo dpkg-dev file lintian desktop-file-utils appstream shared-mime-info ;;
    # xauth must be named: xvfb-run needs it.
    screenshots) echo xvfb xauth imagemagick xdotool ;;
    *) return 1 ;;
  esac
}

purposes=("$@")
[ ${#purposes[@]} -eq 0 ] && purposes=(run)
wanted=()
for purpose in "${purposes[@]}"; do
  if ! list=$(packages_for "$purpose"); then
    echo "install-deps: unknown purpose '$purpose' (run, test, bench, fuzz, package, screenshots)" >&2
    exit 2
  fi
  # Package names hold no blanks or patterns: plain word splitting is safe.
  # shellcheck disable=SC2206
  wanted+=($list)
done

# One query for all of them; a package dpkg has never heard of counts as missing.
installed=" $(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null \
  | while read -r name status; do [ "$status" = installed ] && printf '%s ' "$name"; done || true) "
missing=()
for name in "${wanted[@]}"; do
  [[ "$installed" == *" $name "* || " ${missing[*]-} " == *" $name "* ]] || missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# One command, so that an administrator can put sudo in front of all of it.
command_line="sh -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'"
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
# shellcheck source=scripts/as-root.sh
source "$here/as-root.sh"
if ! find_root "Installing ${missing[*]}"; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Installing them needs root, and $root_problem. Ask an administrator to run (as root, or with sudo in front):" >&2
  echo "  $command_line" >&2
  echo "then run this command again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update \
  || ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "Could not install ${missing[*]}: check the network connection and the apt sources, then retry with: scripts/install-deps.sh ${purposes[*]}" >&2
  exit 1
fi
