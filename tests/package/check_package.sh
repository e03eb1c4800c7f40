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
  usr/share/bash-completion/completions/quorvelin; do
  [ -f "$work/root/$file" ] || fail "the package has no /$file"
done
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners instead of root/root"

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
