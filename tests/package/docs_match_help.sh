#!/bin/sh
# The manual page and the bash completion cannot drift from the program: every setting,
# command and option that `quorvelin --help` names is in the manual page, and every command
# and option is offered by the completion.
# usage: docs_match_help.sh <quorvelin> <manual page in roff> <bash completion>
set -eu
program=$1
manual=$2
completion=$3
failures=0
missing() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# The manual as a reader sees it: the roff font changes and escapes taken out.
text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\&//g' "$manual")
in_manual() {
  printf '%s\n' "$text" | grep -q -F -e "$1"
}

help=$("$program" --help)
settings=$(printf '%s\n' "$help" | sed -n '/^Settings (environment):/,/^[^ ]/p' |
  sed -n "s/^  \([A-Z][A-Z0-9_]*\) .*/\1/p")
commands=$(printf '%s\n' "$help" | sed -n '/^Subcommands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
# The desk program's options for tests stay out of its help.
printf '%s\n' "$help" | grep -q -e '--script' -e '--record' &&
  missing "$program --help lists --script or --record, which are for tests"
[ -n "$settings" ] || missing "no settings found in the output of $program --help"
[ -n "$commands" ] || missing "no commands found in the output of $program --help"

for setting in $settings; do
  in_manual "$setting" || missing "the manual page does not name the setting $setting"
done

# The long options a command lists under "Options:" ("" is the desk program).
long_options() {
  # shellcheck disable=SC2086 # no command: the desk program's own help
  "$program" $1 --help | sed -n '/^Options:/,/^$/p' | grep '^  -' | sed 's/^  \([^ ]*\).*/\1/' |
    tr ',' '\n' | grep '^--'
}

for command in "" $commands; do
  if [ -n "$command" ]; then
    in_manual "quorvelin $command" || missing "the manual page has no section for quorvelin $command"
    bash -c '. "$1"; [[ " $_quorvelin_commands " == *" $2 "* ]]' - "$completion" "$command" ||
      missing "the completion does not offer the command $command"
  fi
  offered=$(bash -c '. "$1"; _quorvelin_options "$2"' - "$completion" "$command")
  for option in $(long_options "$command"); do
    in_manual "$option" || missing "the manual page does not name ${command:-quorvelin} $option"
    case " $offered " in
      *" $option "*) ;;
      *) missing "the completion does not offer ${command:-quorvelin} $option" ;;
    esac
  done
done

[ "$failures" -eq 0 ] || {
  echo "$failures name(s) of $program --help missing; add them to doc/quorvelin.1.scd" \
    "and packaging/quorvelin.bash-completion" >&2
  exit 1
}
echo "the manual page and the completion name every setting, command and option"
