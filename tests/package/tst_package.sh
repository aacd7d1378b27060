#!/usr/bin/env bash
# The Debian package as `make package` makes it, one step per ctest test:
#   build     makes it from the build tree into PACKAGE_DIR, and unpacks it there (root/)
#   contents  its files and its control data: where each file goes, dependencies found by
#             dpkg-shlibdeps and none for building, and its programs running from the package
#   lintian   Debian's checks: no error and no warning
#   desktop   the desktop entry and the AppStream metainfo, as desktop-file-validate and
#             appstreamcli check them, offline
#   mime      the backup type the package declares, by name and by the first bytes of a plain
#             and of a password-protected backup, as xdg-mime resolves them
# A step whose tool is not installed is skipped (exit 77), except in CI, where every tool is
# installed first and a skip would hide a check.
# Usage: tst_package.sh STEP BUILD_DIR PACKAGE_DIR VERSION
set -uo pipefail
step=$1
build=$2
packages=$3
version=$4
root=$packages/root
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

needs() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      if [ -n "${CI-}" ]; then
        echo "FAIL: $tool is missing, and CI installs it (scripts/install-deps.sh package)"
        exit 1
      fi
      echo "SKIP: $tool is not installed (scripts/install-deps.sh package installs it)"
      exit 77
    fi
  done
}

package_file() {
  local files=("$packages"/velmora_*.deb)
  [ -f "${files[0]}" ] || { echo "FAIL: no package in $packages: the build step did not run"; exit 1; }
  echo "${files[0]}"
}

case $step in
  build)
    needs cpack dpkg-deb dpkg-shlibdeps
    rm -rf "$packages"
    mkdir -p "$packages"
    if ! (cd "$build" && cpack -G DEB -B "$packages" >"$packages/cpack.log" 2>&1); then
      cat "$packages/cpack.log"
      exit 1
    fi
    deb=$(package_file)
    dpkg-deb -x "$deb" "$root" || exit 1
    echo "built $(basename "$deb")"
    ;;

  contents)
    needs dpkg-deb dpkg readelf
    deb=$(package_file)
    arch=$(dpkg --print-architecture)
    [ "$(basename "$deb")" = "velmora_${version}_${arch}.deb" ] || fail "named $(basename "$deb")"

    files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
    libdir=$(cd "$root/usr/lib" && find . -name 'libvelmora.so.*' -type f -printf '%h\n' | sed 's|^\./||')
    case $libdir in
      velmora | */velmora) ;;
      *) fail "the library is in /usr/lib/$libdir, not in a folder of the package's own" ;;
    esac
    expected="usr/bin/velmora usr/bin/velmora-cli usr/lib/$libdir/libvelmora.so.0
      usr/share/applications/velmora.desktop usr/share/metainfo/it.velmora.Velmora.metainfo.xml
      usr/share/mime/packages/velmora.xml usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-cli.1.gz
      usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz
      usr/share/icons/hicolor/scalable/apps/velmora.svg
      usr/share/icons/hicolor/scalable/mimetypes/application-x-velmora-backup.svg"
    for size in 16 32 48 64 128 256 512; do
      expected+=" usr/share/icons/hicolor/${size}x${size}/apps/velmora.png"
      expected+=" usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-velmora-backup.png"
    done
    for file in $expected; do
      grep -qxF "$file" <<<"$files" || fail "$file is not in the package"
    done
    # Nothing to build against, nothing outside /usr.
    grep -E '\.so$|/include/|\.a$' <<<"$files" && fail "files for building against the library are in the package"
    grep -vE '^(usr/.*|)$' <<<"$files" && fail "files outside /usr are in the package"

    for field in Package Version Architecture Maintainer Section Priority Description; do
      [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # What the programs link, as dpkg-shlibdeps finds it.
    for library in libc6 libqt6core6 libqt6widgets6 libsqlite3-0 libssl3; do
      grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library"
    done
    for package in $(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' | awk '{ print $1 }'); do
      case $package in
        *-dev | gcc* | g++* | cpp* | clang* | cmake | ninja-build | make | pkg-config | build-essential)
          fail "a package for building is asked for: $package" ;;
      esac
    done

    for program in velmora velmora-cli; do
      runpath=$(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
      [ "$runpath" = "\$ORIGIN/../lib/$libdir" ] || fail "$program looks for its library in '$runpath'"
      # From the package's files alone, and without a display.
      output=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version 2>&1)
      [ "$output" = "$program $version" ] || fail "$program --version: $output"
    done
    desktop=$root/usr/share/applications/velmora.desktop
    grep -qx 'Exec=velmora %f' "$desktop" || fail "the desktop entry does not hand velmora a file"
    grep -qx 'MimeType=application/x-velmora-backup;' "$desktop" || fail "the desktop entry does not take backups"
    ;;

  lintian)
    needs lintian
    deb=$(package_file)
    # As root lintian says so on standard error, and means nothing by it.
    lintian --fail-on error,warning --no-tag-display-limit "$deb" 2> >(grep -v 'running with root privileges' >&2) \
      || fail "lintian found errors or warnings"
    ;;

  desktop)
    needs desktop-file-validate appstreamcli
    package_file >/dev/null
    output=$(desktop-file-validate "$root/usr/share/applications/velmora.desktop" 2>&1)
    [ -z "$output" ] || fail "desktop-file-validate: $output"
    appstreamcli validate --no-net "$root/usr/share/metainfo/it.velmora.Velmora.metainfo.xml" \
      || fail "appstreamcli validate"
    # The metainfo and the desktop entry it names, together.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    metainfo=$root/usr/share/metainfo/it.velmora.Velmora.metainfo.xml
    grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metadata licence is not CC0-1.0"
    grep -q '<project_license>' "$metainfo" && fail "the metainfo names a project licence"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metainfo"
    ;;

  mime)
    # GIO reads the shared MIME database as every desktop does; xdg-mime asks it on GNOME.
    needs xdg-mime gio update-mime-database
    package_file >/dev/null
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/data/mime/packages" "$work/files"
    cp "$root/usr/share/mime/packages/velmora.xml" "$work/data/mime/packages/"
    update-mime-database "$work/data/mime" 2>/dev/null || fail "update-mime-database"
    printf 'VLM\001' >"$work/files/plain"
    head -c 60 /dev/urandom >>"$work/files/plain"
    printf 'VLM\002' >"$work/files/protected"
    head -c 60 /dev/urandom >>"$work/files/protected"
    cp "$work/files/plain" "$work/files/copia.vlm"
    cp "$work/files/protected" "$work/files/protetta.vlm"
    printf 'VLM\003' >"$work/files/later-format"
    head -c 60 /dev/urandom >>"$work/files/later-format"
    printf 'Cara Laura, ecco le schede.\n' >"$work/files/letter"
    # The types named by the files' first bytes alone, and by their name too.
    for expectation in plain:application/x-velmora-backup protected:application/x-velmora-backup \
      copia.vlm:application/x-velmora-backup protetta.vlm:application/x-velmora-backup \
      later-format:application/octet-stream letter:text/plain; do
      file=${expectation%%:*}
      type=$(env XDG_DATA_HOME="$work/data" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local \
        xdg-mime query filetype "$work/files/$file")
      [ "$type" = "${expectation#*:}" ] || fail "$file is $type, not ${expectation#*:}"
    done
    ;;

  *)
    echo "tst_package.sh: unknown step $step" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] && echo "PASS: $step"
[ "$failures" -eq 0 ]
