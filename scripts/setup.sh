#!/bin/sh
# Sets up a fresh Debian machine (12 or 13) for Quorvelin, then runs `make run` or `make test`.
# As root it installs what is missing and prints what it installs; otherwise it prints the
# install line and stops.
set -e
PACKAGES="make cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev \
libbenchmark-dev libcli11-dev nlohmann-json3-dev libsimdjson-dev libncurses-dev tmux python3 \
scdoc dpkg-dev file libboost-dev libssl-dev openssl curl chromium chromium-driver python3-selenium wrk"
# The package test's tools, and clang's runtime for the fuzz targets (the version of the
# distribution's clang: 14 on Debian 12, 19 on Debian 13).
PACKAGES="$PACKAGES lintian systemd libclang-rt-dev"
# SHA-256 of the files a run is priced with (libcrypto).
PACKAGES="$PACKAGES libssl-dev"
# The service's gzip answers.
PACKAGES="$PACKAGES zlib1g-dev"

usage() {
  cat <<USAGE
usage: sh scripts/setup.sh [run | test | MAKE-TARGET...]

Sets up a Debian 12 or 13 machine to build and test Quorvelin, then runs make with the
given targets (default: run, the desk program on its default data; test: every test).
Every Debian package the build and the tests need that is missing is listed at once: as
root the script installs them (apt-get update first); otherwise it prints the command
that installs them and stops.
USAGE
}

case ${1:-} in -h | --help) usage && exit 0 ;; esac

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  install="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y$missing"
  if [ "$(id -u)" != 0 ]; then
    echo "Quorvelin needs these Debian packages:$missing"
    echo "Install them, then run this command again:"
    if command -v sudo > /dev/null 2>&1; then
      echo "  sudo sh -c '$install'"
    else
      echo "  su -c '$install'"
    fi
    exit 1
  fi
  echo "Installing Debian packages:$missing"
  sh -c "$install"
fi

cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- run
exec make "$@"
