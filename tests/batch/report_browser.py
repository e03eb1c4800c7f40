"""The report pages of quorvelin price and quorvelin compare in a real headless Chromium: each
page makes no network request, has its titles, and every figure its charts draw (kept in the
bars' data attributes) equals the run's summary; the files' digests equal those of the files.

    python3 report_browser.py QUORVELIN_BINARY DATA_FOLDER [SCREENSHOT.png]
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1000,2400", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:  # the browser's sandbox cannot run as root
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def run(binary, arguments, env):
    done = subprocess.run([binary, *arguments], env=env, capture_output=True, text=True)
    check(done.returncode == 0, f"{arguments[0]} exited {done.returncode}: {done.stderr}")


def open_page(browser, path):
    url = "file://" + path
    browser.get(url)
    # Every request made for the page (the browser's own pages ask for theirs beside it).
    events = [json.loads(entry["message"])["message"] for entry in browser.get_log("performance")]
    asked = [m["params"]["request"]["url"] for m in events
             if m["method"] == "Network.requestWillBeSent" and m["params"].get("documentURL") == url]
    check(asked == [url], f"the page asked for more than itself: {asked}")
    check(browser.execute_script("return performance.getEntriesByType('resource').length") == 0,
          "the page loaded a resource")
    check(not browser.find_elements(By.TAG_NAME, "script"), "the page holds a script")
    # Nor could it ask: nothing in it names another file.
    check(not re.search(r"\b(src|href)\s*=|url\(|@import", browser.page_source),
          "the page names a file to load")


def bars(browser, chart):
    figure = browser.find_element(By.CSS_SELECTOR, f'figure[data-chart="{chart}"]')
    check(figure.find_element(By.TAG_NAME, "figcaption").text.strip() != "", f"{chart}: no title")
    found = [(g.get_attribute("data-label"), g.get_attribute("data-value"))
             for g in figure.find_elements(By.CSS_SELECTOR, "g.bar")]
    if found:
        check(figure.find_element(By.CSS_SELECTOR, "svg title").get_attribute("textContent"),
              f"{chart}: the drawing has no title")
        check(figure.find_element(By.CSS_SELECTOR, ".axis-title").text.strip() != "",
              f"{chart}: the axis has no title")
    return found


def expect_bars(browser, chart, expected):
    got = bars(browser, chart)
    check(got == expected, f"{chart}: drawn {got}, the summary says {expected}")


def amount(value):
    return f"{Decimal(value):.2f}"


def signed(value):
    text = amount(value)
    return "+" + text if Decimal(value) > 0 else text


def check_files(browser, listed):
    digests = [c.text for c in browser.find_elements(By.CSS_SELECTOR, "code[data-sha256]")]
    expected = []
    for files in listed:
        for table in files:
            with open(table["path"], "rb") as f:
                expected.append(hashlib.sha256(f.read()).hexdigest())
            check(table["sha256"] == expected[-1], f"summary digest of {table['path']}")
    check(digests == expected, f"the page's digests {digests} are not the files' {expected}")


def changed_most(buckets, gains):
    moved = [b for b in buckets if (Decimal(b["difference"]) > 0) == gains
             and Decimal(b["difference"]) != 0]
    moved.sort(key=lambda b: Decimal(b["difference"]), reverse=gains)
    return [(b["key"], signed(b["difference"])) for b in moved[:10]]


def main():
    binary, data = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp()
    env = dict(os.environ, CBSAXFILE=os.path.join(data, "CBSAX.txt"),
               HRGFILE=os.path.join(data, "HRG.txt"), REVFILE=os.path.join(data, "REV.txt"),
               QUORVELIN_RATES=os.path.join(data, "rates-2017.txt"))
    env.pop("QUORVELIN_MODULES", None)
    # The claim that changes carries markup for its id: the page shows it as text.
    claims = os.path.join(work, "claims.csv")
    with open(os.path.join(data, "example-claims.csv")) as f:
        examples = f.read()
    with open(claims, "w") as f:
        f.write(examples.replace("EX000000005", "<script>"))
    # Proposed: one area's index raised, and no weights for the groups 2CGL*, so a claim is
    # rejected that was paid.
    with open(env["CBSAXFILE"]) as f:
        cbsa = f.read().replace("10180 20170101 008100", "10180 20170101 009100")
    with open(env["HRGFILE"]) as f:
        hrg = "".join(line for line in f if not line.startswith("2CGL"))
    for name, text in (("cbsa.txt", cbsa), ("hrg.txt", hrg)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)

    run(binary, ["price", "--from", "csv", "--to", "csv", "--input", claims, "--output",
                 os.path.join(work, "priced.csv"), "--summary", os.path.join(work, "price.json"),
                 "--report", os.path.join(work, "price.html")], env)
    run(binary, ["compare", "--from", "csv", "--input", claims, "--output",
                 os.path.join(work, "compared.csv"), "--proposed-cbsa",
                 os.path.join(work, "cbsa.txt"), "--proposed-hrg", os.path.join(work, "hrg.txt"),
                 "--summary", os.path.join(work, "compare.json"), "--report",
                 os.path.join(work, "compare.html")], env)

    def summary(name):
        with open(os.path.join(work, name)) as f:
            return json.load(f, parse_float=Decimal)

    browser = start_browser(os.path.join(work, "profile"))
    try:
        s = summary("price.json")
        open_page(browser, os.path.join(work, "price.html"))
        check(browser.find_element(By.TAG_NAME, "h1").text.startswith("Pricing report"), "title")
        check(browser.title.startswith("Pricing report"), "the page's title")
        fact = lambda name: browser.find_element(By.CSS_SELECTOR, f'td[data-fact="{name}"]').text
        check(fact("version") == s["version"] and fact("claims_read") == str(s["claims_read"]),
              "the facts of the run")
        check(fact("total_payment") == amount(s["total_payment"]), "the total payment")
        check_files(browser, [s["tables"]])
        codes = s["by_return_code"]
        expect_bars(browser, "claims-by-return-code", [(c["key"], str(c["claims"])) for c in codes])
        check([c["claims"] for c in codes] == list(s["return_codes"].values()), "codes' counts")
        expect_bars(browser, "payments-by-return-code",
                    [(c["key"], amount(c["payment"])) for c in codes])
        expect_bars(browser, "payment-distribution",
                    [(b["bin"], str(b["claims"])) for b in s["payment_distribution"]])
        shares = s["shares"]
        expect_bars(browser, "shares", [("Low-utilisation", str(shares["low_utilisation"])),
                                        ("Outlier", str(shares["outlier"])),
                                        ("Partial episode", str(shares["partial_episode"]))])
        top = sorted(s["by_cbsa"], key=lambda a: Decimal(a["payment"]), reverse=True)[:10]
        expect_bars(browser, "top-areas", [(a["key"], amount(a["payment"])) for a in top])

        s = summary("compare.json")
        open_page(browser, os.path.join(work, "compare.html"))
        check(browser.find_element(By.TAG_NAME, "h1").text.startswith("What-if pricing report"),
              "title")
        check(fact("difference") == signed(s["difference"]), "the difference")
        check_files(browser, [s["current_tables"], s["proposed_tables"]])
        expect_bars(browser, "difference-distribution",
                    [(b["bin"], str(b["claims"])) for b in s["difference_distribution"]])
        for chart, by in (("areas", "by_cbsa"), ("groups", "by_case_mix_group")):
            expect_bars(browser, chart + "-gaining", changed_most(s[by], True))
            expect_bars(browser, chart + "-losing", changed_most(s[by], False))
        changes = [(f'{c["from"]} -> {c["to"]}', str(c["claims"]))
                   for c in s["return_code_changes"]]
        check(changes, "the proposed weights change a return code")
        expect_bars(browser, "return-code-changes", changes)
        check("<script>" in browser.find_element(By.CSS_SELECTOR, "table.changed").text,
              "the changed claim's id as text")
        if screenshot:
            browser.save_screenshot(screenshot)
    finally:
        browser.quit()
    print("the report pages load nothing and draw the summaries' figures")


if __name__ == "__main__":
    main()
