# shellcheck shell=bash
# A stand-in for sudo, for the tests of the scripts that use it. What it does follows
# FAKE_SUDO: "nopassword" runs everything; "password" runs everything, once `sudo -v` has
# taken the password; "refused" runs nothing. `sudo -v` is written to FAKE_LOG.
write_fake_sudo() {
  cat >"$1" <<'FAKE'
#!/bin/bash
case "$1" in
  -n)
    shift
    [ "$FAKE_SUDO" = nopassword ] || { echo "sudo: a password is required" >&2; exit 1; } ;;
  -v)
    echo "sudo -v" >>"$FAKE_LOG"
    [ "$FAKE_SUDO" = refused ] && { echo "Sorry, user may not run sudo." >&2; exit 1; }
    exit 0 ;;
esac
[ "$FAKE_SUDO" = refused ] && { echo "user is not in the sudoers file." >&2; exit 1; }
SUDO_RAN=1 exec "$@"
FAKE
  chmod +x "$1"
}
