#!/bin/sh
# Drives the built program through tmux. Scenarios (third argument):
#   claim    welcome, a claim of 2017 typed on the claim screen, Alt+S, the payment screen with
#            its return code and message, Alt+D, Esc, Alt+E; then the first example claim with
#            bill type 32G and a UTF-8 character typed into its claim ID, Alt+P, the same claim
#            rejected and typed over, Alt+X, and the exit status of the final close
#   keys     the editing keys, F1, and Alt sent as the eighth bit
#   small    a terminal too small: the whole message, keys that do not reach the form, and
#            Alt+X, which ends the run from the claim screen and from over the help
#   signals  Ctrl+C on the claim screen, and SIGTERM while a reference file is being read
#   hangup   the screen redrawn on a resize, then the terminal hung up on the claim screen,
#            which must end the run through the final close as well
#   terminal TERM=xterm-256color under tmux: Home, End, Insert, Delete and an unknown
#            sequence type nothing; Up and Down in the revenue lines; the field being edited
#            stays marked; the insert mark is never cut off; Alt+C puts the cursor on Claim ID;
#            Ctrl+L redraws; F1, Alt+P and Alt+X on the details view; a save error wraps;
#            TERM=dumb is refused
#   problems a blank claim's payment screen names every problem of its fields and Alt+E puts
#            the cursor on the first; a from date of a day that does not exist is named
#   advance  QUORVELIN_AUTO_ADVANCE=1: the first example claim typed with no Tab after a full
#            fixed-length field
#   tables   a missing CBSA file, still named on the claim and payment screens after three
#            pricings
# Usage: end_to_end_tmux.sh QUORVELIN WORK_DIR
#        [claim|keys|small|signals|hangup|terminal|problems|advance|tables]
set -eu

exe=$1
work=$2
scenario=${3:-claim}
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed (apt-get install tmux)"; exit 1; }
mkdir -p "$work"
rm -rf "$work/exit" "$work/screen" "$work/stderr" "$work/pid" "$work/stty-before" \
  "$work/stty-after" "$work/saved"

socket="quorvelin-e2e-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT INT TERM
unset TMUX

timeout_s=${QUORVELIN_E2E_TIMEOUT:-30}

capture() { tmux_ capture-pane -p -t qv >"$work/screen" 2>/dev/null || true; }
# The screen as one line, blanks squeezed: a message wrapped over several lines reads whole.
joined() { tr '\n' ' ' <"$work/screen" | tr -s ' '; }

fail() {
  echo "FAIL: $*"
  echo "---- last screen ----"
  cat "$work/screen" 2>/dev/null || true
  echo "---------------------"
  if [ -s "$work/stderr" ]; then echo "---- its error output ----"; cat "$work/stderr"; fi
  exit 1
}

# Polls the screen until it shows (or, with "not", no longer shows) the text; with "joined"
# the text may be wrapped over several lines.
wait_for() {
  mode=shows
  how=lines
  if [ "$1" = not ]; then mode=gone; shift; fi
  if [ "$1" = joined ]; then how=joined; shift; fi
  deadline=$(( $(date +%s) + timeout_s ))
  while :; do
    capture
    if [ $how = joined ]; then
      if joined | grep -qF -- "$1"; then found=1; else found=0; fi
    elif grep -qF -- "$1" "$work/screen"; then found=1; else found=0; fi
    if [ $mode = shows ] && [ $found = 1 ]; then return 0; fi
    if [ $mode = gone ] && [ $found = 0 ]; then return 0; fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "waited ${timeout_s}s for the screen to $mode: $1"
    sleep 0.1
  done
}

alt() { tmux_ send-keys -t qv Escape "$1"; }
keys() { tmux_ send-keys -t qv "$@"; }
type_text() { tmux_ send-keys -t qv -l -- "$1"; }
type_field() { tmux_ send-keys -t qv -l -- "$1"; tmux_ send-keys -t qv Tab; }
tabs() { n=$1; while [ "$n" -gt 0 ]; do tmux_ send-keys -t qv Tab; n=$((n - 1)); done; }
shows() { grep -qE -- "$1" "$work/screen"; }

# Waits for the run to end; the status must be one of the arguments after the first.
wait_for_exit() {
  what=$1
  shift
  [ $# -gt 0 ] || set -- EXIT=0
  deadline=$(( $(date +%s) + timeout_s ))
  while [ ! -s "$work/exit" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end $what"
    sleep 0.1
  done
  status=$(cat "$work/exit")
  for allowed in "$@"; do
    if [ "$status" = "$allowed" ]; then
      echo "ended with $status $what"
      return 0
    fi
  done
  fail "the program ended with $status $what, not $*"
}

# The terminal is as the program found it: the same settings before and after the run.
terminal_restored() {
  deadline=$(( $(date +%s) + timeout_s ))
  while [ ! -s "$work/stty-after" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no terminal settings after the run"
    sleep 0.1
  done
  cmp -s "$work/stty-before" "$work/stty-after" ||
    fail "the terminal was left changed: $(cat "$work/stty-before") -> $(cat "$work/stty-after")"
}

# The shell around the program ignores the hang-up so that it can still write the status; it
# keeps the program's process id and the terminal's settings before and after the run.
# Settings for the program go in $run_env.
start() {
  tmux_ new-session -d -s qv -x 80 -y 24 \
    "trap '' HUP; stty -g > '$work/stty-before'; \
     sh -c 'echo \$\$ > \"$work/pid\"; exec env TERM=$term $run_env \"$exe\"' 2>'$work/stderr'; \
     echo \"EXIT=\$?\" > '$work/exit'; stty -g > '$work/stty-after'"
}

# Ends the tmux session and forgets the run, for another start.
end_session() {
  tmux_ kill-server >/dev/null 2>&1 || true
  rm -f "$work/exit" "$work/stty-before" "$work/stty-after" "$work/pid"
}

# From the welcome screen on to the claim screen.
to_claim_screen() {
  wait_for "Alt+E Claim entry"
  alt e
  wait_for "Type of bill"
}

term=screen
run_env="LC_ALL=C.UTF-8 QUORVELIN_SAVE_DIR=$work/saved"
case "$scenario" in
  keys) run_env="LC_ALL=C ESCDELAY=300" ;;
  signals) run_env="LC_ALL=C.UTF-8" ;;
  terminal)
    term=xterm-256color
    run_env="LC_ALL=C.UTF-8 QUORVELIN_SAVE_DIR=$work/no-such-folder/for-the-saved-payments" ;;
  advance) run_env="LC_ALL=C.UTF-8 QUORVELIN_AUTO_ADVANCE=1" ;;
  tables) run_env="LC_ALL=C.UTF-8 CBSAXFILE=$work/none/CBSAX.txt" ;;
esac
mkdir -p "$work/saved"
start

if [ "$scenario" = hangup ]; then
  to_claim_screen
  tmux_ send-keys -t qv -l 329
  wait_for "Claim ID 329"
  tmux_ resize-window -t qv -x 70 -y 20
  wait_for "needs a terminal of at least 80 x 24"
  tmux_ resize-window -t qv -x 80 -y 24
  wait_for "Type of bill"
  wait_for "Claim ID 329"
  alt h
  wait_for "KEYS OF EACH SCREEN"
  tmux_ resize-window -t qv -x 100 -y 30
  wait_for "Lines 1-19 of"
  tmux_ kill-server
  # A stop is not a success: 128 + SIGHUP.
  wait_for_exit "after the hang-up" EXIT=129
  exit 0
fi

if [ "$scenario" = tables ]; then
  # The file was named until the first pricing, then never again, while every claim came back
  # "INVALID MSA CODE ." as if the claim were wrong.
  wait_for "Alt+E Claim entry"
  alt e
  wait_for "Type of bill"
  for pricing in 1 2 3; do
    wait_for joined "CBSA File $work/none/CBSAX.txt: status 35"
    alt s
    wait_for "Return code"
    wait_for "INVALID TOB ."
    shows "CBSA File not loaded: .*none/CBSAX.txt" ||
      fail "pricing $pricing: the payment screen does not name the missing CBSA file"
    alt e
    wait_for "Type of bill"
  done
  echo "the missing CBSA file named on both screens after three pricings"
  alt x
  wait_for_exit "after Alt+X"
  exit 0
fi

if [ "$scenario" = keys ]; then
  wait_for "Alt+E Claim entry"
  keys -H e5                       # 0x80 + 'e' is no command: the welcome screen stays
  sleep 0.3
  capture
  shows "Type of bill" && fail "a byte with the eighth bit set acted as Alt+E"
  alt e
  wait_for "Type of bill"
  type_text ABXCD
  keys Left Left Left DC           # back onto the X, then Delete
  wait_for "Claim ID ABCD "
  keys Home IC                     # Insert: inserting from now on
  wait_for "[insert]"
  type_text Z
  wait_for "Claim ID ZABCD "
  keys End BSpace
  wait_for "Claim ID ZABC "
  keys Enter                       # on to the provider ID
  type_text 77
  wait_for "Provider ID 77 "
  keys BTab                        # back: the claim ID is selected, a key replaces it
  type_text Q
  wait_for "Claim ID Q "
  keys Down Left Right             # the provider ID, its value kept
  type_text 8
  wait_for "Provider ID 778 "
  keys Up
  type_text R
  wait_for "Claim ID R "
  keys Down C-u                    # Ctrl+U empties the field
  type_text 5
  wait_for "Provider ID 5 "
  keys F1
  wait_for "KEYS OF EACH SCREEN"
  keys Escape                      # a lone Esc acts once ESCDELAY (300 ms) is over
  wait_for not "KEYS OF EACH SCREEN"
  wait_for "Claim ID R "
  # In the C locale the bytes of é once read as Alt+C (the clear), of ӓ as Alt+S and of ب as
  # Alt+X; each is refused now and the claim stays.
  keys -H c3 a9
  keys -H d3 93
  keys -H d8 a8
  keys -H f8                       # 0x80 + 'x'
  type_text S
  wait_for "Provider ID S "
  shows "Claim ID R " || fail "a byte with the eighth bit set cleared the claim"
  shows "Payment" && fail "a byte with the eighth bit set priced the claim"
  alt x
  wait_for_exit "after Alt+X"
  terminal_restored
  exit 0
fi

if [ "$scenario" = small ]; then
  to_claim_screen
  type_text SMALL01
  wait_for "Claim ID SMALL01"
  tmux_ resize-window -t qv -x 40 -y 10
  wait_for joined "Quorvelin needs a terminal of at least 80 x 24; this one is 40 x 10. Enlarge the window to go on. Alt+X ends the program."
  # Neither typing, Alt+C, Alt+S nor F1 reaches the form while it cannot be seen.
  type_text XYZ
  alt c
  alt s
  keys F1
  tmux_ resize-window -t qv -x 20 -y 5
  wait_for joined "Quorvelin needs a terminal of at least 80 x 24; this one is 20 x 5."
  tmux_ resize-window -t qv -x 80 -y 24
  wait_for "Claim entry"
  wait_for "Claim ID SMALL01 "
  shows "XYZ|Payment|KEYS OF EACH SCREEN" && fail "keys typed on the small terminal reached the form"
  tmux_ resize-window -t qv -x 40 -y 10
  wait_for joined "this one is 40 x 10"
  alt x                            # Alt+X still ends the run
  wait_for_exit "after Alt+X on a small terminal"
  terminal_restored
  # Over the help, which has no Alt+X of its own, Alt+X on a small terminal ends the run too
  # (it once did nothing there, while the message said it ends the program).
  end_session
  start
  to_claim_screen
  alt h
  wait_for "KEYS OF EACH SCREEN"
  tmux_ resize-window -t qv -x 40 -y 10
  wait_for joined "this one is 40 x 10"
  alt x
  wait_for_exit "after Alt+X over the help on a small terminal"
  terminal_restored
  exit 0
fi

if [ "$scenario" = signals ]; then
  to_claim_screen
  keys C-c                         # SIGINT from the terminal: 128 + 2, once 0
  wait_for_exit "after Ctrl+C" EXIT=130
  terminal_restored
  end_session
  # SIGTERM on the claim screen: through the final close, 128 + 15.
  start
  to_claim_screen
  kill -TERM "$(cat "$work/pid")"
  wait_for_exit "after SIGTERM on the claim screen" EXIT=143
  terminal_restored
  end_session
  # SIGTERM while a reference file is being read, and the read never returns (a stand-in read
  # that stalls, as on a disk that no longer answers): the terminal is put back and the run
  # ends within the grace of two seconds, with 128 + 15.
  [ -n "${QUORVELIN_FAULTY_READ:-}" ] || fail "QUORVELIN_FAULTY_READ names no stand-in read"
  cbsa=$(cd "$work" && pwd -P)/cbsa.txt
  echo "10180 20170101 008100" > "$cbsa"
  run_env="LC_ALL=C.UTF-8 CBSAXFILE=$cbsa LD_PRELOAD=$QUORVELIN_FAULTY_READ \
    QUORVELIN_FAULTY_FILE=$cbsa QUORVELIN_FAULT=stall ASAN_OPTIONS=verify_asan_link_order=0"
  start
  wait_for "Alt+E Claim entry"
  alt e
  wait_for not "Alt+E Claim entry"
  sent=$(date +%s)
  kill -TERM "$(cat "$work/pid")"
  wait_for_exit "after SIGTERM during the load" EXIT=143
  [ $(( $(date +%s) - sent )) -le 10 ] || fail "the run took more than 10 s to end after SIGTERM"
  terminal_restored
  end_session
  # Ctrl+C on the welcome screen: the load still comes, and must not hold the run.
  run_env="LC_ALL=C.UTF-8"
  start
  wait_for "Alt+E Claim entry"
  keys C-c
  wait_for_exit "after Ctrl+C on the welcome screen" EXIT=130
  terminal_restored
  exit 0
fi

if [ "$scenario" = terminal ]; then
  to_claim_screen
  # This terminal description knows other sequences for these keys than tmux sends; each
  # once typed its tail ("[1~", "[4~", "[2~", "[3~", "[99~") into the field.
  type_text ABCD
  keys Home
  type_text Z                      # over the A, the cursor at the start
  keys End
  keys -H 1b 5b 39 39 7e           # ESC [ 9 9 ~, a sequence no terminal key sends
  keys IC                          # inserting from now on
  wait_for "[insert]"
  keys Home DC                     # the Z deleted
  wait_for "Claim ID BCD "
  shows "~|\[1|\[4|\[2|\[3|\[9" && fail "a key sequence typed characters into the field"
  # The field being edited stays marked after the first key, not only while selected.
  tmux_ capture-pane -e -p -t qv | sed -n 3p | grep -q "44m" ||
    fail "the claim ID being edited is not marked: $(tmux_ capture-pane -e -p -t qv | sed -n 3p | od -c | head)"
  # Up and Down in the revenue lines keep to the column.
  keys BTab                        # the last field: home health aide outlier units
  keys Up Up Up Up Up              # physical therapy outlier units
  type_text 7
  keys Up                          # from line 1: the field before the lines
  type_text ABC
  wait_for "Severity letters ABC"
  shows "Physical therapy +0420 +007" || fail "Up did not keep to the units column"
  keys Down Right Right            # physical therapy visits, then its earliest date
  keys Tab Tab Down Down           # through line 2, which has none, to line 3's date
  # The longest label of the screen: its help line keeps the insert mark whole.
  wait_for "[insert]"
  shows "Speech-language pathology earliest visit" || fail "Down did not reach line 3's date"
  keys Down Down                   # line 5 has no date: its nearest column, the units
  type_text 9
  keys Down
  wait_for "Home health aide outlier units"
  shows "Medical social services +0560 +009" || fail "Down on line 4's date did not reach line 5"
  # Alt+C: every field empty and the cursor on Claim ID, wherever it was.
  alt c
  wait_for not "Severity letters ABC"
  type_text NEW
  wait_for "Claim ID NEW "
  # Ctrl+L draws the screen again over what another program wrote on the terminal.
  tty=$(tmux_ display -p -t qv '#{pane_tty}')
  printf '\033[5;5HSTRAY OUTPUT FROM ELSEWHERE' >"$tty"
  wait_for "STRAY OUTPUT FROM ELSEWHERE"
  keys C-l
  wait_for not "STRAY OUTPUT FROM ELSEWHERE"
  wait_for "Claim ID NEW "
  # The details view: F1 opens the help, Alt+P saves (the folder is missing: the message wraps
  # whole), Alt+X ends the run.
  alt s
  wait_for "Return code"
  alt d
  wait_for "How the payment was computed"
  keys F1
  wait_for "KEYS OF EACH SCREEN"
  keys Enter
  wait_for not "KEYS OF EACH SCREEN"
  wait_for "How the payment was computed"
  alt p
  wait_for not "How the payment was computed"
  wait_for joined "The payment was not saved (No such file or directory; QUORVELIN_SAVE_DIR names the folder):"
  alt d
  wait_for "How the payment was computed"
  alt x
  wait_for_exit "after Alt+X on the details view"
  terminal_restored
  # A terminal that cannot place the cursor is refused, naming TERM.
  end_session
  term=dumb
  start
  wait_for_exit "on TERM=dumb" EXIT=2
  grep -q "TERM=dumb cannot place the cursor" "$work/stderr" ||
    fail "TERM=dumb refused without saying why: $(cat "$work/stderr")"
  exit 0
fi

to_claim_screen

if [ "$scenario" = problems ]; then
  # A blank claim: every problem at once under the return code, and Alt+E on the first.
  alt s
  wait_for "Return code"
  wait_for joined "Type of bill is blank: return code 10"
  for problem in "From date is blank" "Through date is blank" "Admission date is blank" \
    "CBSA code is blank"; do
    joined | grep -qF "$problem" || fail "the payment screen does not say: $problem"
  done
  alt e
  wait_for "Type of bill: up to 3 characters"
  type_field 329
  type_field 20170399              # from date: no such day, which the pricing lets pass
  type_field 20170429
  type_field 20170301
  type_text 10180
  alt s
  wait_for "Return code"
  wait_for joined "From date 20170399 is not a calendar date"
  joined | grep -qF "Partial episode indicator is blank (Y or N)" ||
    fail "the blank partial episode indicator of a final claim is not named"
  shows "Type of bill is blank" && fail "a problem of the claim priced before is still shown"
  alt d
  wait_for "page 1 of 2 - PgDn for more"
  keys NPage
  wait_for "Problems in the typed fields"
  keys PPage
  wait_for "page 1 of 2 - PgDn for more"
  keys Escape
  wait_for not "How the payment was computed"
  alt e
  wait_for "From date (CCYYMMDD): date CCYYMMDD"
  alt x
  wait_for_exit "after Alt+X"
  exit 0
fi

if [ "$scenario" = advance ]; then
  # The first example claim: a Tab only after a field that is not full or not fixed-length.
  type_field EX000000001           # claim ID
  type_text 10000132G              # provider ID, type of bill
  type_text 201703012017042920170301 # from, through, admission dates
  type_text 10180N00               # CBSA, partial episode, initial payment, episode timing
  keys Tab                         # add-on source code left empty
  type_text 11AFKS60N              # recode digit, HRG code, HRG days, medical review
  type_field ABCDEFGH              # severity letters
  type_field 3; type_field 0; keys Tab      # physical therapy
  type_field 1; keys Tab                    # occupational therapy
  type_field 1; keys Tab Tab                # speech-language pathology
  type_field 5; type_field 0; keys Tab      # skilled nursing
  type_field 1; keys Tab                    # medical social services
  type_text 1                               # home health aide
  wait_for "Type of bill 32G"
  alt s
  wait_for "Total payment"
  shows "Return code +00" || fail "the example claim did not price at return code 00"
  shows "Total payment +1413\.26" || fail "the example claim was not paid 1413.26"
  echo "auto-advance: example claim 1 paid 1413.26"
  alt x
  wait_for_exit "after Alt+X"
  exit 0
fi

# Fields in the order Tab visits them on the claim screen.
type_field E2E00000017   # claim ID
type_field 123456        # provider ID
type_field 329           # type of bill
type_field 20170101      # from date
type_field 20170301      # through date
type_field 20170101      # admission date
type_field 10180         # CBSA code
type_field N             # partial episode indicator
type_field 0             # initial payment indicator
type_field 1             # episode timing
type_field ""            # add-on source code
type_field 1             # recode digit
type_field 1AFKS         # HRG code
type_field 60            # HRG days
type_field N             # medical review indicator
type_field ""            # severity letters
type_field 10            # physical therapy visits
type_field ""            # physical therapy units
type_field 20170102      # physical therapy earliest visit
wait_for "20170102"
alt s

wait_for "Return code"
wait_for "Total payment"
# Priced on the default data: 10 therapy visits recode 1AFKS to 1AFNS (weight 0.9400); area
# 10180 has wage index 0.8100 in 2017, so 2810.57 is paid 1787.90 + 603.29 + supply 14.16.
rtc=00
message="FINAL PAYMENT WHERE NO OUTLIER APPLIES."
grep -qE "Return code +00" "$work/screen" || fail "return code 00 not shown"
grep -qF -- "$message" "$work/screen" || fail "return code $rtc without its message: $message"
grep -qE "HRG priced 1AFNS" "$work/screen" || fail "priced group 1AFNS not shown"
grep -qE "Weight +0\.9400" "$work/screen" || fail "weight 0.9400 not shown"
grep -qE "HRG payment +2405\.35" "$work/screen" || fail "group payment 2405.35 not shown"
grep -qE "Total payment +2405\.35" "$work/screen" || fail "total payment 2405.35 not shown"
grep -qE "Wage index +0\.8100" "$work/screen" || fail "wage index 0.8100 not shown"
grep -qE "155\.05" "$work/screen" || fail "physical therapy rate 155.05 not shown"
grep -qF "E2E00000017" "$work/screen" || fail "claim ID not shown on the payment screen"
grep -qE "Physical therapy +010 " "$work/screen" || fail "physical therapy visits not shown"
echo "payment screen: return code $rtc, $message"
grep -E "Total payment|Wage index|HRG payment" "$work/screen"

alt d
wait_for "How the payment was computed"
tmux_ send-keys -t qv Escape
wait_for not "How the payment was computed"
wait_for "Return code $rtc"

# Esc, then a letter more than the old 400 ms later: still Alt+E, back to the claim.
keys Escape
sleep 0.6
type_text e
wait_for "Claim entry"
wait_for "E2E00000017"
wait_for "20170102"

# The first example claim of the default data with bill type 32G; a UTF-8 character typed into
# the claim ID is refused and changes nothing (its bytes once read as Alt+C, the clear).
alt c
wait_for not "E2E00000017"
type_text EX0000
keys -H e3 81 82                 # "あ"
type_text 00001
wait_for "Claim ID EX000000001 "
keys Tab
type_field 100001        # provider ID
type_field 32g           # type of bill, typed in lower case
type_text 20170301       # from date, Enter to the next field
keys Enter
type_field 20170429      # through date
type_field 20170301      # admission date
type_field 10180         # CBSA code
type_field N             # partial episode indicator
type_field 0             # initial payment indicator
type_field 0             # episode timing
type_field ""            # add-on source code
type_field 1             # recode digit
type_field 1AFKS         # HRG code
type_field 60            # HRG days
type_field N             # medical review indicator
type_field ABCDEFGH      # severity letters
type_field 3             # physical therapy visits
type_field 0             # physical therapy units
type_field ""            # physical therapy earliest visit
type_field 1             # occupational therapy visits
type_field ""            # occupational therapy units
type_field 1             # speech-language pathology visits
type_field ""            # speech-language pathology units
type_field ""            # speech-language pathology earliest visit
type_field 5             # skilled nursing visits
type_field 0             # skilled nursing units
type_field ""            # skilled nursing earliest visit
type_field 1             # medical social services visits
type_field ""            # medical social services units
type_text 1              # home health aide visits
wait_for "Type of bill 32G"
wait_for "Home health aide"
alt s
wait_for "Total payment"
shows "Return code +00" || fail "the 32G claim did not price at return code 00"
shows "Total payment +1413\.26" || fail "the 32G claim was not paid 1413.26"
shows "Type of bill 32G" || fail "bill type 32G not shown on the payment screen"
echo "32G claim: return code 00, total payment 1413.26"

alt p
wait_for "Payment saved to:"
saved=$(ls "$work/saved"/quorvelin-EX000000001-*.txt 2>/dev/null | head -n 1)
[ -n "$saved" ] || fail "Alt+P wrote no file in $work/saved"
grep -qE "Total payment +1413\.26" "$saved" || fail "the saved file lacks the payment: $saved"
grep -qF "How the payment was computed" "$saved" || fail "the saved file lacks the details"
echo "saved: $saved"

# The same claim as an initial payment (322): its lines get no rates, and the final claim's
# rates (155.05 ...) once stayed on the screen and in the saved file.
shows "155\.05" || fail "the 32G claim shows no physical therapy rate"
alt e
wait_for "Claim ID EX000000001"
tabs 2
type_text 322                    # typed over the selected type of bill
wait_for "Type of bill 322"
alt s
wait_for "INITIAL PERCENTAGE PAYMENT"
shows "155\.05" && fail "the initial payment shows the final claim's rate 155.05"
rm -f "$work/saved"/quorvelin-EX000000001-*.txt
alt p
wait_for "Payment saved to:"
saved=$(ls "$work/saved"/quorvelin-EX000000001-*.txt 2>/dev/null | head -n 1)
[ -n "$saved" ] || fail "Alt+P wrote no file for the initial payment"
grep -qE "Type of bill 322" "$saved" || fail "the saved file is not the initial payment's: $saved"
grep -qF "155.05" "$saved" && fail "the saved initial payment holds the final claim's rate"
echo "initial payment after a final claim: no rate of the final claim, on screen or saved"
alt e
wait_for "Type of bill 322"
tabs 2
type_text 32g
wait_for "Type of bill 32G"

# The same claim in an area without a row: none of the earlier figures stay on the screen, and
# the wage index is the driver's reset, 0.0000.
tabs 4
type_text 00001                  # typed over the selected CBSA code
wait_for "CBSA code 00001"
alt s
wait_for "INVALID MSA CODE ."
shows "Return code +30" || fail "return code 30 not shown"
shows "1413\.26|0\.5500|0\.8100" && fail "a rejected claim shows the earlier claim's figures"
shows "Wage index +0\.0000" || fail "the wage index of a code-30 claim is not 0.0000"
shows "HRG payment +0\.00" || fail "a rejected claim's group payment is not 0.00"

# A through date typed over, and the area put back: priced with the new date, which routes the
# claim to the 2016 calculator, not installed here; its message is shown whole.
# Back on the claim, the cursor is on the field return code 30 concerns, the CBSA code.
alt e
wait_for "CBSA code 00001"
type_text 10180
wait_for "CBSA code 10180"
keys BTab BTab
type_text 20161231
wait_for "Through date (CCYYMMDD) 20161231"
alt s
wait_for joined "The calculator HHCAL160 for through date 20161231 could not be called:"
shows "Total payment +0\.00 *$" || fail "an unpriced claim shows a total payment"
shows "Return code +[0-9]" && fail "an unpriced claim shows a return code"

alt x
wait_for_exit "after Alt+X"
terminal_restored
