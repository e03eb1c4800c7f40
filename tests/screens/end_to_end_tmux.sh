#!/bin/sh
# Drives the built program through tmux: welcome, a claim of 2017 typed on the claim screen,
# Alt+S, the payment screen with its return code and message, Alt+D, Esc, Alt+E, Alt+X, and
# the exit status of the final close.
# With "hangup" as third argument instead: the screen redrawn on a resize, then the terminal
# hung up on the claim screen, which must end the run through the final close as well.
# Usage: end_to_end_tmux.sh QUORVELIN WORK_DIR [hangup]
set -eu

exe=$1
work=$2
scenario=${3:-claim}
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed (apt-get install tmux)"; exit 1; }
mkdir -p "$work"
rm -f "$work/exit" "$work/screen" "$work/stderr"

socket="quorvelin-e2e-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT INT TERM
unset TMUX

timeout_s=${QUORVELIN_E2E_TIMEOUT:-30}

capture() { tmux_ capture-pane -p -t qv >"$work/screen" 2>/dev/null || true; }

fail() {
  echo "FAIL: $*"
  echo "---- last screen ----"
  cat "$work/screen" 2>/dev/null || true
  echo "---------------------"
  if [ -s "$work/stderr" ]; then echo "---- its error output ----"; cat "$work/stderr"; fi
  exit 1
}

# Polls the screen until it shows (or, with "not", no longer shows) the text.
wait_for() {
  mode=shows
  if [ "$1" = not ]; then mode=gone; shift; fi
  deadline=$(( $(date +%s) + timeout_s ))
  while :; do
    capture
    if grep -qF -- "$1" "$work/screen"; then found=1; else found=0; fi
    if [ $mode = shows ] && [ $found = 1 ]; then return 0; fi
    if [ $mode = gone ] && [ $found = 0 ]; then return 0; fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "waited ${timeout_s}s for the screen to $mode: $1"
    sleep 0.1
  done
}

alt() { tmux_ send-keys -t qv Escape "$1"; }
type_field() { tmux_ send-keys -t qv -l -- "$1"; tmux_ send-keys -t qv Tab; }

wait_for_exit() {
  deadline=$(( $(date +%s) + timeout_s ))
  while [ ! -s "$work/exit" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end $1"
    sleep 0.1
  done
  status=$(cat "$work/exit")
  [ "$status" = "EXIT=0" ] || fail "the program ended with $status, not the final close's 0"
  echo "ended with $status"
}

# The shell around the program ignores the hang-up so that it can still write the status.
tmux_ new-session -d -s qv -x 80 -y 24 \
  "trap '' HUP; env TERM=screen '$exe' 2>'$work/stderr'; echo \"EXIT=\$?\" > '$work/exit'"

if [ "$scenario" = hangup ]; then
  wait_for "Alt+E Claim entry"
  alt e
  wait_for "Type of bill"
  tmux_ send-keys -t qv -l 329
  wait_for "Claim ID 329"
  tmux_ resize-window -t qv -x 70 -y 20
  wait_for "needs a terminal of at least 80 x 24"
  tmux_ resize-window -t qv -x 80 -y 24
  wait_for "Type of bill"
  wait_for "Claim ID 329"
  alt h
  wait_for "Alt+C   claim entry: clear every field"
  tmux_ resize-window -t qv -x 100 -y 30
  wait_for "Lines 1-19 of"
  tmux_ kill-server
  wait_for_exit "after the hang-up"
  exit 0
fi

wait_for "Alt+E Claim entry"
alt e
wait_for "Type of bill"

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
type_field ""            # medical review indicator
type_field ""            # severity letters
type_field 10            # physical therapy visits
type_field ""            # physical therapy units
type_field 20170102      # physical therapy earliest visit
wait_for "20170102"
alt s

wait_for "Return code"
wait_for "Total payment"
line=$(grep -E "Return code [0-9][0-9]" "$work/screen") || fail "no return code on the payment screen"
rtc=$(echo "$line" | sed -E 's/.*Return code ([0-9][0-9]).*/\1/')
case $rtc in
  00) message="FINAL PAYMENT WHERE NO OUTLIER APPLIES." ;;
  01) message="FINAL PAYMENT WHERE OUTLIER APPLIES." ;;
  02) message="FINAL PAYMENT WHERE OUTLIER APPLIES, BUT IS NOT PAYABLE DUE TO LIMITATION." ;;
  03) message="INITIAL PERCENTAGE PAYMENT, 0%." ;;
  04) message="INITIAL PERCENTAGE PAYMENT, 50%." ;;
  05) message="INITIAL PERCENTAGE PAYMENT, 60%." ;;
  06) message="LUPA PAYMENT ONLY." ;;
  09) message="FINAL PAYMENT, PEP." ;;
  10) message="INVALID TOB ." ;;
  11) message="FINAL PAYMENT, PEP WITH OUTLIER." ;;
  14) message="LUPA PAYMENT, 1st EPISODE ADD-ON PAYMENT APPLIES." ;;
  16) message="INVALID HRG DAYS, GREATER THAN 60." ;;
  20) message="INVALID PEP INDICATOR." ;;
  25) message="INVALID MED REVIEW INDICATOR." ;;
  30) message="INVALID MSA CODE ." ;;
  35) message="INVALID INITIAL PAYMENT INDICATOR ." ;;
  40) message="FROM DATE < OCT 1,2000 OR INVALID ." ;;
  70) message="INVALID OR NO HRG CODE PRESENT." ;;
  80) message="INVALID REVENUE CODE ." ;;
  85) message="NO REVENUE CODE PRESENT ON 03x9 or ADJUSTMENT TOB." ;;
  *) message="An undefined payment code was generated." ;;
esac
grep -qF -- "$message" "$work/screen" || fail "return code $rtc without its message: $message"
grep -qE "Total payment +[0-9]+\.[0-9][0-9]" "$work/screen" || fail "no total payment amount"
# Until the driver fills the wage-index hold record it still holds zero bytes, shown as 0.
grep -qE "Wage index +([0-9]+\.[0-9]{4}|0)( |$)" "$work/screen" || fail "no wage index"
grep -qF "E2E00000017" "$work/screen" || fail "claim ID not shown on the payment screen"
grep -qE "Physical therapy +010 " "$work/screen" || fail "physical therapy visits not shown"
echo "payment screen: return code $rtc, $message"
grep -E "Total payment|Wage index|HRG payment" "$work/screen"

alt d
wait_for "How the payment was computed"
tmux_ send-keys -t qv Escape
wait_for not "How the payment was computed"
wait_for "Return code $rtc"

alt e
wait_for "Claim entry"
wait_for "E2E00000017"
wait_for "20170102"

alt x
wait_for_exit "after Alt+X"
