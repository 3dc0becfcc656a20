# Sourced by the compare scripts: install_missing PACKAGE... installs the Debian packages named
# (those the script found missing) for the comparison, through sudo when not root.
install_missing() {
  [ $# -gt 0 ] || return 0
  echo "Installing $* for the comparison"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$@" >/dev/null
}
