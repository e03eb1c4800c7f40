#!/usr/bin/env python3
"""Keystrokes a clerk needs to type each example claim on the claim screen, with auto-advance
off and on: Alt+C for an empty screen, the characters of each field in the order Tab visits
them, a Tab to leave a field (none after a full fixed-length field when auto-advance is on),
and Alt+S after the last field typed. Alt with a letter counts as one keystroke.

Usage: desk_keystrokes.py [PANEL_FILE] [CLAIMS_CSV]"""
import csv
import re
import shlex
import sys
from pathlib import Path

data = Path(__file__).resolve().parent.parent / "data"
panel_file = Path(sys.argv[1]) if len(sys.argv) > 1 else data / "HH_QUORVELIN.pan"
claims_csv = Path(sys.argv[2]) if len(sys.argv) > 2 else data / "example-claims.csv"

# Screen fields in Tab order: (name, width, fixed).
fields, in_claim = [], False
for line in panel_file.read_text().splitlines():
    words = shlex.split(line, comments=True) if line.strip() else []
    if words[:2] == ["panel", "CLAIM"]:
        in_claim = True
    elif words == ["end"]:
        in_claim = False
    elif in_claim and words and words[0] == "field" and "input" in words:
        width = int(next(w for w in words if w.startswith("width=")).split("=")[1])
        fields.append((words[1], width, "fixed" in words))

def column(name):
    """The CSV column of a screen field: the claim record's name of the field."""
    m = re.fullmatch(r"(visits|outl_units|earliest_date)_(\d)", name)
    if m:
        kind = {"visits": "qty_cov_visits", "outl_units": "qty_outl_units",
                "earliest_date": "earliest_date"}[m.group(1)]
        return f"hha_revenue_{kind}_{m.group(2)}"
    if name in ("hrg_input_code", "hrg_no_of_days", "med_review_indicator"):
        return f"hha_{name}_1"
    return f"hha_{name}"

def keystrokes(claim, auto_advance):
    typed = [(claim.get(column(name), "") or "", width, fixed) for name, width, fixed in fields]
    while typed and not typed[-1][0]:
        typed.pop()
    keys = tabs = 0
    for i, (text, width, fixed) in enumerate(typed):
        keys += len(text)
        last = i == len(typed) - 1
        if not last and not (auto_advance and fixed and len(text) == width):
            tabs += 1
    return 1 + keys + tabs + 1, tabs  # Alt+C, the fields, the Tabs, Alt+S

print(f"{'claim':<14}{'off':>6}{'Tab':>5}{'on':>6}{'Tab':>5}")
total = {False: 0, True: 0}
with claims_csv.open(newline="") as f:
    for claim in csv.DictReader(f):
        off, off_tabs = keystrokes(claim, False)
        on, on_tabs = keystrokes(claim, True)
        total[False] += off
        total[True] += on
        print(f"{claim['hha_claim_id']:<14}{off:>6}{off_tabs:>5}{on:>6}{on_tabs:>5}")
print(f"{'all five':<14}{total[False]:>6}{'':>5}{total[True]:>6}")
