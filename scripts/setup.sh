#!/bin/sh
# Sets up a fresh Debian machine (12 or 13) for Quorvelin, then runs `make run` or `make test`.
# As root it installs what is missing and prints what it installs; otherwise it prints the
# install line and stops.
set -e
PACKAGES="make cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev \
libbenchmark-dev libcli11-dev nlohmann-json3-dev libncurses-dev tmux python3 \
scdoc dpkg-dev file libboost-dev libssl-dev openssl curl chromium chromium-driver python3-selenium wrk"

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

updated=""
install_missing() {
  missing=$(missing_of "$@" | tr '\n' ' ')
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" != 0 ]; then
    echo "Quorvelin needs these Debian packages. Install them, then run this command again:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || apt-get update -qq
  updated=yes
  echo "Installing Debian packages: $missing"
  # shellcheck disable=SC2086 # one word a package
  apt-get install -y -qq $missing
}

# The fuzz targets link clang's runtime of the same version as the clang installed
# (Debian 12: clang 14, Debian 13: clang 19).
clang_runtime() {
  major=""
  if command -v clang >/dev/null 2>&1; then
    major=$(clang -dumpversion | cut -d. -f1)
  else
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}

install_missing $PACKAGES
runtime=$(clang_runtime) || {
  echo "Cannot tell the version of clang; install clang, then run this command again." >&2
  exit 1
}
install_missing "$runtime"

cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- run
exec make "$@"
