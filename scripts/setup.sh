#!/bin/sh
# Sets up a fresh Debian machine for Quorvelin, then runs `make run` or `make test`.
# As root it installs what is missing; otherwise it prints the install line and stops.
set -e
PACKAGES="make cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libgtest-dev libgmock-dev \
libbenchmark-dev libcli11-dev nlohmann-json3-dev libncurses-dev tmux python3 \
libcpp-httplib-dev chromium chromium-driver python3-selenium wrk"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $missing
  else
    echo "Quorvelin needs these Debian packages. Install them, then run this command again:"
    echo "  sudo apt-get install -y$missing"
    exit 1
  fi
fi
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- run
exec make "$@"
