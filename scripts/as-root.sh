# shellcheck shell=bash disable=SC2034  # the variables are for the script that sources this
# Sourced by the scripts that need root for one step (installing packages, installing into a
# system folder). find_root WHAT sets `as_root` to the words that run a command as root: none
# for root, sudo for a user sudo lets. A sudo that needs a password may ask for it once, in a
# terminal only; without one it would hang or fail later with a misleading message.
# When root cannot be had it returns 1 and says why in `root_problem`.
find_root() {
  as_root=()
  root_problem=
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo >/dev/null 2>&1; then
    root_problem="sudo is not available"
    return 1
  fi
  as_root=(sudo)
  sudo -n true 2>/dev/null && return 0
  if [ -t 0 ]; then
    echo "$1 needs root: sudo asks for your password."
    sudo -v && return 0
    root_problem="sudo did not allow it"
  else
    root_problem="sudo cannot run it here without asking for a password"
  fi
  as_root=()
  return 1
}
