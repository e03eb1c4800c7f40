"""Request bodies for the service benchmark: one claim as JSON, and bodies of many claims over
the default data's 2017 areas (the example claims with their area and visits varied) as CSV,
JSON Lines and a JSON array, of each count asked for.

    python3 make_serve_bodies.py DATA_FOLDER OUT_FOLDER COUNT...
"""
import csv
import io
import json
import random
import sys

data, out, counts = sys.argv[1], sys.argv[2], [int(c) for c in sys.argv[3:]]
rows = list(csv.DictReader(open(data + "/example-claims.csv")))
areas = sorted({line[:5] for line in open(data + "/CBSAX.txt") if line[6:14] == "20170101"})

first = {k: v for k, v in rows[0].items() if v != ""}
with open(out + "/one-claim.json", "w") as f:
    json.dump(first, f)

for count in counts:
    rng = random.Random(2017)
    claims = []
    for i in range(count):
        row = dict(rows[i % len(rows)])
        row["hha_claim_id"] = "BN%09d" % i
        row["hha_cbsa"] = rng.choice(areas)
        row["hha_revenue_qty_cov_visits_4"] = str(rng.randint(0, 30))
        claims.append(row)
    with open(out + "/claims-%d.csv" % count, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=list(rows[0].keys()), lineterminator="\n")
        writer.writeheader()
        writer.writerows(claims)
    given = [{k: v for k, v in claim.items() if v != ""} for claim in claims]
    with open(out + "/claims-%d.ndjson" % count, "w") as f:
        for claim in given:
            f.write(json.dumps(claim) + "\n")
    with open(out + "/claims-%d.json" % count, "w") as f:
        json.dump(given, f)
