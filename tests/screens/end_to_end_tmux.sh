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

alt e
wait_for "Claim entry"
wait_for "E2E00000017"
wait_for "20170102"

alt x
wait_for_exit "after Alt+X"
