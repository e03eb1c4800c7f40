"""Changes of form made since the outputs were recorded, applied to the recorded outputs.

`current_form(case, data)` turns one recorded output (case names its claims, command and
format, as `bench.price.csv`) into the form the program writes today. A change of form (how a
value is written, never what was priced) is stated here as a function of the recorded text,
named after what it changes, and added to CHANGES in the order the changes were made.
"""

import json
import re


def is_csv(case):
    return case.endswith(".csv") or case.endswith(".csv-digits")


def is_json(case):
    return case.endswith((".jsonl", ".jsonl-digits", ".json", ".ndjson"))


CSV_CELL = re.compile(r'"(?:[^"]|"")*"|[^,\n"]*')


def csv_rows(text):
    """Each row of CSV text (decoded byte for byte) as (start, end) spans of its cells."""
    rows = []
    at = 0
    while at < len(text):
        cells = []
        while True:
            end = CSV_CELL.match(text, at).end()
            cells.append((at, end))
            at = end + 1
            if end >= len(text) or text[end] == "\n":
                break
        rows.append(cells)
    return rows


def change_csv_columns(data, changes):
    """`changes[column](cell)` applied to those columns of every row but the header."""
    text = data.decode("latin-1")
    rows = csv_rows(text)
    if not rows:
        return data
    header = [text[a:b] for a, b in rows[0]]
    wanted = [(n, changes[name]) for n, name in enumerate(header) if name in changes]
    pieces = []
    done = 0
    for cells in rows[1:]:
        for n, change in wanted:
            start, end = cells[n]
            pieces.append(text[done:start])
            pieces.append(change(text[start:end]))
            done = end
    pieces.append(text[done:])
    return "".join(pieces).encode("latin-1")


def return_code_as_code(case, data):
    """hha_rtc is written as its two characters (07), in JSON as a string ("07"); it was a
    number (7). The --digits forms wrote it so already."""
    if case.endswith("-digits"):
        return data
    if is_csv(case):
        return change_csv_columns(
            data, {"hha_rtc": lambda cell: "%02d" % int(cell) if cell.isdigit() else cell})
    if is_json(case):
        return re.sub(rb'(?<=[{,])"hha_rtc":(\d+)(?=[,}])',
                      lambda m: b'"hha_rtc":"%02d"' % int(m.group(1)), data)
    return data


# The claim's text fields, and the text the program adds to each priced claim.
TEXT_COLUMN = re.compile(
    r"hha_(med_review_indicator|hrg_input_code|hrg_output_code|revenue_code)_\d|"
    r"hha_(reserved_id|claim_id|provider_id|tob|pep_indicator|init_pay_indicator|cbsa|"
    r"serv_from_date|serv_thru_date|admit_date|add_on_source_code|episode_timing|"
    r"severity_letters)|wk_return_message|calculator")


def raw_form(text):
    """Text (one character a byte) as it is when printable ASCII not beginning with raw:,
    else raw: and its bytes, a backslash doubled and any other byte as \\xHH."""
    if all(" " <= c <= "~" for c in text) and not text.startswith("raw:"):
        return text
    out = "raw:"
    for c in text:
        if c == "\\":
            out += "\\\\"
        elif " " <= c <= "~":
            out += c
        else:
            out += "\\x%02X" % ord(c)
    return out


def csv_text_cell(cell):
    if cell.startswith('"'):
        cell = cell[1:-1].replace('""', '"')
    cell = raw_form(cell)
    if any(c in cell for c in ',"\r\n'):
        cell = '"' + cell.replace('"', '""') + '"'
    return cell


JSON_TEXT_MEMBER = re.compile(rb'(?<=[{,])"([a-z0-9_]+)":("(?:[^"\\]|\\.)*")')


def json_text_member(m):
    if not TEXT_COLUMN.fullmatch(m.group(1).decode()):
        return m.group(0)
    text = raw_form(json.loads(m.group(2).decode("ascii")))
    return b'"' + m.group(1) + b'":' + json.dumps(text).encode("ascii")


def text_in_raw_form(case, data):
    """A text field that holds any byte outside printable ASCII, or whose text begins with
    raw:, is written in the raw form; it was written as its bytes in CSV and with \\u00XX
    escapes in JSON."""
    if is_csv(case):
        names = re.findall(r"[a-z0-9_]+", data[:data.find(b"\n")].decode("latin-1"))
        return change_csv_columns(
            data, {name: csv_text_cell for name in names if TEXT_COLUMN.fullmatch(name)})
    if is_json(case):
        return JSON_TEXT_MEMBER.sub(json_text_member, data)
    return data


PAYING_CODES = ("07", "08", "12", "13")


def status_of_codes_that_pay(case, data):
    """Return codes 07, 08, 12 and 13 (several case-mix entries, full or partial episode, with
    or without outlier) are payments: their pricing_status is priced; it was rejected, by a
    rule that missed them."""
    if is_csv(case):
        text = data.decode("latin-1")
        rows = csv_rows(text)
        if not rows:
            return data
        header = [text[a:b] for a, b in rows[0]]
        if "hha_rtc" not in header or "pricing_status" not in header:
            return data
        rtc = header.index("hha_rtc")
        status = header.index("pricing_status")
        pieces = []
        done = 0
        for cells in rows[1:]:
            a, b = cells[rtc]
            start, end = cells[status]
            if text[a:b] in PAYING_CODES and text[start:end] == "rejected":
                pieces.append(text[done:start])
                pieces.append("priced")
                done = end
        pieces.append(text[done:])
        return "".join(pieces).encode("latin-1")
    if is_json(case):
        def line(m):
            row = m.group(0)
            code = re.search(rb'[{,]"hha_rtc":"(\d\d)"[,}]', row)
            if code and code.group(1).decode() in PAYING_CODES:
                row = row.replace(b'"pricing_status":"rejected"', b'"pricing_status":"priced"', 1)
            return row
        # One claim an object: a line of JSON Lines, or an element of a JSON array.
        return re.sub(rb'\{"hha_claim_id".*?"pricing_status":"[a-z_]+"', line, data)
    return data


CHANGES = [return_code_as_code, text_in_raw_form, status_of_codes_that_pay]


def current_form(case, data):
    for change in CHANGES:
        data = change(case, data)
    return data
