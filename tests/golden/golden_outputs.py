#!/usr/bin/env python3
"""Every output of the program against the outputs it gave when they were recorded.

    golden_outputs.py QUORVELIN check   compare (the test)
    golden_outputs.py QUORVELIN make    record the outputs again (only when a change of form is
                                        meant and form_changes.py cannot state it)
    golden_outputs.py QUORVELIN inputs  rebuild the claim files from bench claims and the fuzz
                                        corpora (needs the build's make_bench_files)

The claims: generated bench claims (claims/bench.dat.gz) and every claim the fuzz corpora hold
(claims/fuzz.dat.gz; hostile bytes included), priced and converted in every output format, and
each CSV input of the corpora read to records (claims/csv_inputs.tar.gz). The service answers
the bench claims as CSV, NDJSON and a JSON array. A later change of form (not of priced value)
is applied to the recorded outputs by form_changes.py, so the recorded files stay as they were
made.
"""

import gzip
import http.client
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CLAIMS = os.path.join(HERE, "claims")
OUTPUTS = os.path.join(HERE, "outputs")
RECORD = 651
sys.path.insert(0, HERE)
import form_changes  # noqa: E402

# (case, arguments) for each claim file; the input's path follows the arguments.
BATCH_RUNS = [
    ("price.record", ["price", "--to", "record"]),
    ("price.csv", ["price", "--to", "csv"]),
    ("price.csv-digits", ["price", "--to", "csv", "--digits"]),
    ("price.jsonl", ["price", "--to", "jsonl"]),
    ("price.jsonl-digits", ["price", "--to", "jsonl", "--digits"]),
    ("convert.csv", ["convert", "--to", "csv"]),
    ("convert.csv-digits", ["convert", "--to", "csv", "--digits"]),
    ("convert.jsonl", ["convert", "--to", "jsonl"]),
]
CLAIM_FILES = ["bench", "fuzz"]


def read_gz(path):
    with gzip.open(path, "rb") as f:
        return f.read()


def write_gz(path, data):
    # mtime 0: the same outputs make the same file.
    with open(path, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as f:
        f.write(data)


def run(program, args, stdin=None):
    quiet = ["--quiet"] if args[0] == "price" else []
    done = subprocess.run([program] + args + quiet, input=stdin, capture_output=True,
                          timeout=300, env=quiet_env())
    return done.returncode, done.stdout


def quiet_env():
    env = dict(os.environ)
    env.pop("QUORVELIN_MODULES", None)
    env.pop("CBSAXFILE", None)
    env.pop("HRGFILE", None)
    env.pop("REVFILE", None)
    return env


def csv_inputs():
    with tarfile.open(os.path.join(CLAIMS, "csv_inputs.tar.gz")) as tar:
        for member in sorted(tar.getmembers(), key=lambda m: m.name):
            yield member.name, tar.extractfile(member).read()


def batch_outputs(program, work):
    """{case: (status, bytes)} for every batch run."""
    outputs = {}
    for name in CLAIM_FILES:
        path = os.path.join(work, name + ".dat")
        with open(path, "wb") as f:
            f.write(read_gz(os.path.join(CLAIMS, name + ".dat.gz")))
        for case, args in BATCH_RUNS:
            outputs[f"{name}.{case}"] = run(program, args + ["--input", path])
    # Each CSV input read to records, as one file: a line naming the input and its exit
    # status, then the records it gave.
    read = io.BytesIO()
    for name, data in csv_inputs():
        status, out = run(program, ["convert", "--from", "csv", "--to", "record"], data)
        read.write(f"== {name} {status} {len(out)}\n".encode() + out)
    outputs["csv-inputs.convert.record"] = (0, read.getvalue())
    return outputs


def post(port, content_type, body):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    connection.request("POST", "/v1/price", body=body, headers={"Content-Type": content_type})
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


def service_outputs(program, work):
    """The bench claims posted to the service as CSV, NDJSON and a JSON array."""
    bench = os.path.join(work, "bench.dat")
    _, csv_body = run(program, ["convert", "--to", "csv", "--input", bench])
    _, ndjson_body = run(program, ["convert", "--to", "jsonl", "--input", bench])
    json_body = b"[" + b",".join(ndjson_body.splitlines()) + b"]"
    server = subprocess.Popen([program, "serve", "--listen", "127.0.0.1:0"],
                              stderr=subprocess.PIPE, env=quiet_env())
    try:
        port = None
        for line in server.stderr:
            found = re.search(rb"listening on http://127\.0\.0\.1:(\d+)", line)
            if found:
                port = int(found.group(1))
                break
        if port is None:
            raise RuntimeError("the service did not start")
        return {
            "bench.serve.csv": post(port, "text/csv", csv_body),
            "bench.serve.ndjson": post(port, "application/x-ndjson", ndjson_body),
            "bench.serve.json": post(port, "application/json", json_body),
        }
    finally:
        server.terminate()
        server.wait(timeout=60)
        server.stderr.close()


def all_outputs(program):
    with tempfile.TemporaryDirectory() as work:
        outputs = batch_outputs(program, work)
        outputs.update(service_outputs(program, work))
        return outputs


def read_statuses():
    statuses = {}
    with open(os.path.join(OUTPUTS, "statuses.txt")) as f:
        for line in f:
            case, status = line.split()
            statuses[case] = int(status)
    return statuses


def first_difference(expected, actual):
    expected_lines = expected.split(b"\n")
    actual_lines = actual.split(b"\n")
    for n, (e, a) in enumerate(zip(expected_lines, actual_lines), 1):
        if e != a:
            at = next((i for i, (x, y) in enumerate(zip(e, a)) if x != y), min(len(e), len(a)))
            start = max(0, at - 120)
            return (f"line {n}, byte {at + 1}:\n  recorded: {e[start:at + 200]!r}\n"
                    f"  now:      {a[start:at + 200]!r}")
    return f"{len(expected_lines)} lines recorded, {len(actual_lines)} now"


def check(program):
    statuses = read_statuses()
    outputs = all_outputs(program)
    failures = []
    if sorted(outputs) != sorted(statuses):
        failures.append(f"cases recorded {sorted(statuses)}, made now {sorted(outputs)}")
    kept = os.environ.get("GOLDEN_ACTUAL_DIR")
    for case in sorted(set(outputs) & set(statuses)):
        status, actual = outputs[case]
        expected = form_changes.current_form(case, read_gz(os.path.join(OUTPUTS, case + ".gz")))
        if status != statuses[case]:
            failures.append(f"{case}: status {status}, recorded {statuses[case]}")
        if actual != expected:
            failures.append(f"{case}: output differs at {first_difference(expected, actual)}")
            if kept:
                os.makedirs(kept, exist_ok=True)
                with open(os.path.join(kept, case), "wb") as f:
                    f.write(actual)
    for failure in failures:
        print(failure)
    print(f"{len(outputs)} outputs compared, {len(failures)} differences")
    return 1 if failures else 0


def make(program):
    os.makedirs(OUTPUTS, exist_ok=True)
    outputs = all_outputs(program)
    with open(os.path.join(OUTPUTS, "statuses.txt"), "w") as f:
        for case in sorted(outputs):
            f.write(f"{case} {outputs[case][0]}\n")
            write_gz(os.path.join(OUTPUTS, case + ".gz"), outputs[case][1])
    return 0


def whole_records(data):
    """The records a record file holds before its first malformed one."""
    records = []
    while len(data) >= RECORD - 1:
        record = data[:RECORD]
        if len(record) == RECORD and record[-1:] != b"\n":
            break
        records.append(record[:RECORD - 1] + b"\n")
        data = data[RECORD:]
    return records


def corpus_files(target):
    folder = os.path.join(HERE, "..", "..", "fuzz", "corpus", target)
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            yield f"{target}/{name}", f.read()


SAME = None  # the claim's first case-mix code again

# Bench claims changed to reach the return codes the bench mix does not: initial claims paid
# nothing, several case-mix entries with and without a partial episode and outlier units, a
# partial episode of no days.
SECOND = {"hha_hrg_input_code_2": SAME, "hha_med_review_indicator_2": "N"}
HALVES = {"hha_hrg_no_of_days_1": "30", "hha_hrg_no_of_days_2": "30"}
PARTIAL = {"hha_pep_indicator": "Y", "hha_pep_days": "40", "hha_hrg_no_of_days_1": "20",
           "hha_hrg_no_of_days_2": "20"}
OUTLIER = {"hha_revenue_qty_outl_units_1": "900", "hha_revenue_qty_outl_units_4": "900"}
VARIANTS = [
    {"hha_tob": "322", "hha_init_pay_indicator": "1"},
    {**SECOND, **HALVES},
    {**SECOND, **HALVES, **OUTLIER},
    {**SECOND, **PARTIAL},
    {**SECOND, **PARTIAL, **OUTLIER},
    {**SECOND, "hha_pep_indicator": "Y", "hha_pep_days": "000"},
]


def variants(program, records):
    import csv
    status, text = run(program, ["convert", "--to", "csv"], records)
    rows = list(csv.DictReader(io.StringIO(text.decode("ascii"))))
    out = io.StringIO()
    writer = csv.DictWriter(out, fieldnames=list(rows[0]), lineterminator="\n")
    writer.writeheader()
    for n, row in enumerate(rows):
        for field, value in VARIANTS[n % len(VARIANTS)].items():
            row[field] = row["hha_hrg_input_code_1"] if value is SAME else value
        writer.writerow(row)
    status, changed = run(program, ["convert", "--from", "csv", "--to", "record"],
                          out.getvalue().encode())
    if status != 0:
        raise RuntimeError("the variant claims do not convert")
    return changed


def inputs(program):
    """The claim files, from bench claims and the fuzz corpora's claim inputs."""
    os.makedirs(CLAIMS, exist_ok=True)
    root = os.path.dirname(os.path.dirname(HERE))
    make_bench = os.path.join(os.path.dirname(program), "bench", "make_bench_files")
    with tempfile.TemporaryDirectory() as work:
        bench = os.path.join(work, "bench.dat")
        subprocess.run([make_bench, "claims", "1500", bench, os.path.join(root, "data/CBSAX.txt"),
                        os.path.join(root, "data/HRG.txt")], check=True)
        with open(bench, "rb") as f:
            claims = f.read()
        write_gz(os.path.join(CLAIMS, "bench.dat.gz"), claims + variants(program, claims[:60 * RECORD]))
    records = []
    csv_files = []
    for name, data in corpus_files("price_record_fuzz"):
        records += whole_records(data[1:])
    for name, data in corpus_files("driver_fuzz"):
        claim = data[1:RECORD]
        records.append(claim + b" " * (RECORD - 1 - len(claim)) + b"\n")
    for name, data in corpus_files("price_pipeline_fuzz"):
        if data and data[0] & 1:
            csv_files.append((name, data[1:]))
        elif data:
            records += whole_records(data[1:])
    for name, data in corpus_files("price_csv_fuzz"):
        if data:
            csv_files.append((name, data[1:]))
    write_gz(os.path.join(CLAIMS, "fuzz.dat.gz"), b"".join(records))
    with open(os.path.join(CLAIMS, "csv_inputs.tar.gz"), "wb") as raw:
        with gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as zipped:
            with tarfile.open(fileobj=zipped, mode="w") as tar:
                for name, data in csv_files:
                    info = tarfile.TarInfo(name)
                    info.size = len(data)
                    tar.addfile(info, io.BytesIO(data))
    print(f"{len(records)} fuzz claims, {len(csv_files)} CSV inputs")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("check", "make", "inputs"):
        sys.exit(__doc__)
    sys.exit({"check": check, "make": make, "inputs": inputs}[sys.argv[2]](sys.argv[1]))
