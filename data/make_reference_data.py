#!/usr/bin/env python3
"""Writes the default reference files CBSAX.txt, HRG.txt and REV.txt beside this script.

Each file holds one fixed-position record per line (see README.md). Run it again after changing
the figures below; the output is the same on every run. Integer arithmetic only, so every
figure is exact and every rounding is half up to the last digit written.
"""

from pathlib import Path

HERE = Path(__file__).resolve().parent
YEARS = ("20160101", "20170101")


def round_div(numerator, denominator):
    """numerator / denominator rounded half up, for non-negative integers."""
    return (2 * numerator + denominator) // (2 * denominator)


# --- Wage index by area (plausible figures, 4 decimals) -------------------------------------
# Urban areas: the 2017 index; 2016 is 1.5% lower, rounded.
URBAN_2017 = {
    "10180": 8100, "10200": 9040, "10420": 8830, "10500": 8510, "10580": 8720,
    "10740": 9530, "10900": 9610, "11020": 8660, "11100": 8450, "11260": 12280,
    "11460": 10380, "12020": 9070, "12060": 9460, "12100": 11760, "12220": 8370,
    "12420": 9970, "12580": 10050, "12940": 7990, "13140": 8280, "13460": 11120,
    "13820": 8290, "14010": 9200, "15380": 9980, "16740": 9180, "16980": 10480,
    "17140": 9240, "17460": 9610, "18140": 9390, "19100": 9760, "19740": 10630,
    "19820": 9150, "26420": 9980, "31080": 12440, "33100": 10390, "35620": 12870,
    "38060": 10350, "38900": 11610, "41860": 16970, "42660": 11510, "47900": 10940,
    "50184": 8890,
}
# Rural areas of the states: "999" and the state's two digits.
RURAL_STATES = [f"{n:02d}" for n in range(1, 54) if n not in (7, 8, 9, 27, 28)]
# Some of the listed rural area codes.
LISTED_RURAL = ("50001", "50002", "50005", "50007", "50025", "50028", "50031", "50183")


def rural_index(code):
    """A plausible rural index of 0.70 to 0.90, fixed for each code."""
    return 7000 + (int(code) * 37 % 21) * 100


def wage_rows():
    areas = dict(URBAN_2017)
    for state in RURAL_STATES:
        areas["999" + state] = rural_index("999" + state)
    for code in LISTED_RURAL:
        areas[code] = rural_index(code) - 200
    rows = []
    for code in sorted(areas):
        index_2017 = areas[code]
        index_2016 = round_div(index_2017 * 985, 1000)
        for date, index in zip(YEARS, (index_2016, index_2017)):
            assert 3000 <= index <= 20000, (code, index)
            rows.append(f"{code} {date} {index:06d}")
    return rows


# --- Case-mix weights of the 153 groups (plausible figures, 4 decimals) ---------------------
# Base weight by equation and therapy level (fourth character), raised by the clinical level
# (second character) and the functional level (third character), in hundredths.
BASE = {
    "1": {"K": 5500, "L": 6600, "M": 8000, "N": 9400, "P": 10800},
    "2": {"K": 13000, "L": 14800, "M": 16600},
    "3": {"K": 5600, "L": 6800, "M": 8200, "N": 9600, "P": 11000},
    "4": {"K": 13400, "L": 15200, "M": 17000},
    "5": {"K": 20700},
}
CLINICAL = {"A": 100, "B": 118, "C": 138}
FUNCTIONAL = {"F": 100, "G": 112, "H": 126}


def weight_rows():
    rows = []
    for equation, levels in BASE.items():
        for clinical, c_factor in CLINICAL.items():
            for functional, f_factor in FUNCTIONAL.items():
                for therapy, base in levels.items():
                    weight = round_div(base * c_factor * f_factor, 10000)
                    assert 5500 <= weight <= 36000, weight
                    # The fifth character is blank: the lookup keys these codes without it.
                    code = f"{equation}{clinical}{functional}{therapy} "
                    for date in YEARS:
                        rows.append(f"{code} {date} {weight:06d} {code} {weight:06d}")
    assert len(rows) == 153 * len(YEARS)
    return rows


# --- Revenue-code rates (dollars and cents, in cents) ---------------------------------------
# Physical therapy, occupational therapy, speech-language pathology, skilled nursing, medical
# social services, home health aide.
REVENUE_CODES = ("0420", "0430", "0440", "0550", "0560", "0570")
VISIT_SUBMITTED_2017 = (15505, 15611, 16852, 14184, 22736, 6423)  # published
VISIT_NOT_SUBMITTED_2017 = (15203, 15306, 16523, 13907, 22292, 6297)  # derived
UNIT_SUBMITTED_2017 = (5078, 4972, 5255, 4749, 6036, 1529)  # plausible
UNIT_NOT_SUBMITTED_2017 = (4979, 4875, 5153, 4656, 5918, 1499)  # plausible


def rural(cents):
    """The rural add-on of 3%, rounded to the cent."""
    return round_div(cents * 103, 100)


def of_2016(cents):
    """A plausible 2016 figure: the 2017 figure less 2.5%, rounded to the cent."""
    return round_div(cents * 1000, 1025)


def revenue_rows():
    rows = []
    for n, code in enumerate(REVENUE_CODES):
        for date in YEARS:
            visit = VISIT_SUBMITTED_2017[n]
            visit_ns = VISIT_NOT_SUBMITTED_2017[n]
            unit = UNIT_SUBMITTED_2017[n]
            unit_ns = UNIT_NOT_SUBMITTED_2017[n]
            if date == "20160101":
                visit, visit_ns, unit, unit_ns = map(of_2016, (visit, visit_ns, unit, unit_ns))
            # Column order of the file: per visit non-rural, rural, non-rural not submitted,
            # rural not submitted; then the same four per unit.
            rates = (visit, rural(visit), visit_ns, rural(visit_ns),
                     unit, rural(unit), unit_ns, rural(unit_ns))
            line = f"{code} {date} " + " ".join(f"{r:09d}" for r in rates)
            assert len(line) == 93
            rows.append(line)
    return rows


def write(name, rows):
    (HERE / name).write_text("".join(row + "\n" for row in rows), encoding="ascii")


if __name__ == "__main__":
    write("CBSAX.txt", wage_rows())
    write("HRG.txt", weight_rows())
    write("REV.txt", revenue_rows())
