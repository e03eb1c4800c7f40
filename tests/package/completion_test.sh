#!/bin/bash
# What the bash completion offers after a partly typed command line, case by case.
# usage: completion_test.sh <bash completion>
set -u
. "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/claims.dat" "$work/claims.csv"
failures=0

# check "<words, the last one being completed>" "<expected offers, sorted>"
check() {
  read -r -a COMP_WORDS <<< "$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quorvelin
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$2" ]]; then
    echo "after \"$1\": offered \"$got\", expected \"$2\"" >&2
    failures=$((failures + 1))
  fi
}

check "quorvelin " "compare convert price serve"
check "quorvelin p" "price"
check "quorvelin --" "--help --rates --version"
check "quorvelin price --" "--digits --from --help --input --jobs --output --quiet --rates --report --summary --to --version"
check "quorvelin convert --t" "--to"
check "quorvelin convert --from " "csv record"
check "quorvelin price --t" "--to"
check "quorvelin price --to " "csv jsonl record"
check "quorvelin price --from " "csv record"
check "quorvelin price --from c" "csv"
check "quorvelin price --to = j" "jsonl"
check "quorvelin price --to =" "csv jsonl record"
check "quorvelin price --jobs " ""
check "quorvelin compare --to " "csv jsonl"
check "quorvelin compare --proposed-" "--proposed-cbsa --proposed-hrg --proposed-rates --proposed-rev"
check "quorvelin price -i $work/claims." "$work/claims.csv $work/claims.dat"
check "quorvelin price --from csv --output $work/claims.c" "$work/claims.csv"
check "quorvelin --script $work/claims.d" "$work/claims.dat"
check "quorvelin serve --" "--allow-empty-tables --allow-host --allow-remote --cors-origin --help --listen --rates --threads --tls-cert --tls-key --version"
check "quorvelin serve --listen " ""
# An option of one command is not offered for another.
check "quorvelin --in" ""
check "quorvelin serve --in" ""

[[ $failures -eq 0 ]] || exit 1
echo "the completion offers what each case expects"
