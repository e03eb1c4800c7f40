#!/bin/sh
# The Debian package as a user gets it: its name and control fields, the files it puts down,
# and the unpacked program, which runs and prices on its own data with no settings at all.
# usage: check_package.sh <quorvelin_<version>_<arch>.deb>
set -eu
[ $# -eq 1 ] && [ -f "$1" ] || {
  echo "usage: check_package.sh <one .deb file> (got: $*)" >&2
  exit 2
}
deb=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "package check: $*" >&2
  failures=$((failures + 1))
}

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(dpkg-deb -f "$deb" Package)" = quorvelin ] || fail "the package is not named quorvelin"
[ "$(basename "$deb")" = "quorvelin_${version}_${arch}.deb" ] ||
  fail "$(basename "$deb") is not named quorvelin_${version}_${arch}.deb"

# Depends names the package of every shared library the program needs, ncurses among them.
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/quorvelin
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=" $(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | tr '\n' ' ') "
libraries=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in libncurses libform libpanel; do
  printf '%s\n' "$libraries" | grep -q "^$lib" || fail "the program is not linked with $lib"
done
printf '%s\n' "$depends_names" | grep -q ' libncurses' || fail "Depends ($depends) names no ncurses"
for lib in $libraries; do
  owners=$(dpkg -S "*/$lib" 2>/dev/null | sed 's/[:,].*//' | sort -u)
  [ -n "$owners" ] || continue # a library no package owns cannot be a dependency
  found=""
  for owner in $owners; do
    case $depends_names in *" $owner "*) found=yes ;; esac
  done
  [ -n "$found" ] || fail "Depends ($depends) names no package of $lib ($(echo $owners))"
done

for file in usr/bin/quorvelin usr/share/quorvelin/data/HH_QUORVELIN.pan \
  usr/share/quorvelin/data/CBSAX.txt usr/share/quorvelin/data/HRG.txt \
  usr/share/quorvelin/data/REV.txt usr/share/man/man1/quorvelin.1.gz \
  usr/share/doc/quorvelin/README.md usr/share/doc/quorvelin/data/README.md \
  usr/share/doc/quorvelin/copyright usr/share/doc/quorvelin/changelog.gz \
  usr/share/bash-completion/completions/quorvelin usr/lib/systemd/system/quorvelin.service \
  usr/share/quorvelin/systemd/remote.conf etc/default/quorvelin; do
  [ -f "$work/root/$file" ] || fail "the package has no /$file"
done
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners instead of root/root"

# The licence as Debian reads it, and a changelog whose latest entry is this version.
grep -q "^License: Apache-2.0$" "$work/root/usr/share/doc/quorvelin/copyright" &&
  grep -q "/usr/share/common-licenses/Apache-2.0" "$work/root/usr/share/doc/quorvelin/copyright" ||
  fail "the copyright file does not give the Apache-2.0 licence and its common text"
gzip -d -c "$work/root/usr/share/doc/quorvelin/changelog.gz" > "$work/changelog"
changed=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) || changed="unreadable: $changed"
[ "$changed" = "$version" ] || fail "the changelog's latest version is $changed, the package is $version"

# The settings file is a conffile; the unit's state follows install, removal and purge.
dpkg-deb -e "$deb" "$work/control"
conffiles=$(cat "$work/control/conffiles" 2> /dev/null || echo none)
[ "$conffiles" = /etc/default/quorvelin ] || fail "conffiles is not /etc/default/quorvelin: $conffiles"
grep -q daemon-reload "$work/control/postinst" && grep -q daemon-reload "$work/control/postrm" ||
  fail "the maintainer scripts do not reload systemd after an install and a removal"
grep -q 'rm -f /etc/default/quorvelin' "$work/control/postrm" ||
  fail "a purge does not remove /etc/default/quorvelin"

# Debian's hardening: a position-independent program, relocations read-only and bound at
# start, the stack protector and fortified calls of the C library.
readelf -h "$program" | grep -q 'Type: *DYN' || fail "the program is not position-independent"
readelf -d "$program" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the program is not linked -z now as a PIE"
readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no read-only relocations"
symbols=$(readelf --dyn-syms -W "$program")
printf '%s\n' "$symbols" | grep -q '__stack_chk_fail' || fail "the program has no stack protector"
printf '%s\n' "$symbols" | grep -q '__[a-z]*_chk@' || fail "the program calls no fortified function"

# The unit and its remote drop-in as systemd reads them, against the unpacked program and
# manual page; any complaint fails.
mkdir -p "$work/unit/quorvelin.service.d"
sed "s|/usr/bin/quorvelin|$program|" "$work/root/usr/lib/systemd/system/quorvelin.service" \
  > "$work/unit/quorvelin.service"
cp "$work/root/usr/share/quorvelin/systemd/remote.conf" "$work/unit/quorvelin.service.d/"
if ! verified=$(cd "$work/unit" && MANPATH=$work/root/usr/share/man \
  systemd-analyze verify ./quorvelin.service 2>&1) || [ -n "$verified" ]; then
  fail "systemd-analyze verify: $verified"
fi

# Lintian: no error and no warning.
linted=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $linted"

# apt resolves what the package depends on, as `apt install ./quorvelin_...deb` would.
case $deb in /*) path=$deb ;; *) path=./$deb ;; esac
apt-get install --simulate -qq "$path" > "$work/apt.out" 2>&1 ||
  fail "apt-get install --simulate $path: $(cat "$work/apt.out")"

# The unpacked program, away from the source tree and with no settings.
unset CBSAXFILE HRGFILE REVFILE QUORVELIN_PANELS QUORVELIN_MODULES
cd /
[ "$("$program" --version)" = "quorvelin $version" ] ||
  fail "--version says \"$("$program" --version)\", the package is $version"
data=$work/root/usr/share/quorvelin/data
"$program" price --help | grep -q -F "$data" || fail "price --help does not name the data folder $data"
if "$program" price --from csv --to csv --input "$data/example-claims.csv" > "$work/priced.csv" \
  2> "$work/priced.err"; then
  [ "$(wc -l < "$work/priced.csv")" -eq "$(wc -l < "$data/example-claims.csv")" ] ||
    fail "price wrote $(wc -l < "$work/priced.csv") lines for the example claims"
else
  fail "price on the installed data failed: $(cat "$work/priced.err")"
fi

# The manual page carries the package's version and names what --help names.
gzip -d -c "$work/root/usr/share/man/man1/quorvelin.1.gz" > "$work/quorvelin.1"
grep -q "^\.TH \"quorvelin\" \"1\" .*quorvelin $version" "$work/quorvelin.1" ||
  fail "the manual page's header does not carry quorvelin $version"
sh "$here/docs_match_help.sh" "$program" "$work/quorvelin.1" \
  "$work/root/usr/share/bash-completion/completions/quorvelin" > /dev/null || failures=$((failures + 1))

[ "$failures" -eq 0 ] || exit 1
echo "package check: $(basename "$deb") is sound (Depends: $depends)"
