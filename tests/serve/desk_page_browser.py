"""The desk page in a real headless Chromium: price the first example claim, read its payment
and message, open the explanation and its chart; a field error shows beside its field, and so
does each problem of three faulty fields; a
rejected claim shows its code and message and no figures. Against a service that needs its
access token, the page asks for it once, asks again when it is refused, sends it as a bearer
header, and keeps it for its own tab only.

    python3 desk_page_browser.py QUORVELIN_BINARY SCREENSHOT.png
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

FIRST_EXAMPLE_CLAIM = {
    "hha_claim_id": "EX000000001", "hha_provider_id": "100001", "hha_tob": "329",
    "hha_pep_indicator": "N", "hha_init_pay_indicator": "0", "hha_cbsa": "10180",
    "hha_serv_from_date": "20170301", "hha_serv_thru_date": "20170429",
    "hha_admit_date": "20170301", "hha_med_review_indicator_1": "N",
    "hha_hrg_input_code_1": "1AFKS", "hha_hrg_no_of_days_1": "60", "hha_episode_timing": "0",
    "hha_recode_digit": "1", "hha_severity_letters": "ABCDEFGH",
    "hha_revenue_qty_cov_visits_1": "3", "hha_revenue_qty_outl_units_1": "0",
    "hha_revenue_qty_cov_visits_2": "1", "hha_revenue_qty_cov_visits_3": "1",
    "hha_revenue_qty_cov_visits_4": "5", "hha_revenue_qty_outl_units_4": "0",
    "hha_revenue_qty_cov_visits_5": "1", "hha_revenue_qty_cov_visits_6": "1",
}


def start_server(binary, *arguments, env=None):
    server = subprocess.Popen([binary, "serve", "--listen", "127.0.0.1:0", *arguments],
                              stderr=subprocess.PIPE, text=True, env=env)
    deadline = time.time() + 20
    while time.time() < deadline:
        line = server.stderr.readline()
        found = re.search(r"listening on (https?://\S+)", line)
        if found:
            return server, found.group(1)
        if not line and server.poll() is not None:
            break
    server.kill()
    sys.exit("the server did not start")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1200,2000", "--user-data-dir=" + profile):
        options.add_argument(flag)
    # The service's remote mode speaks TLS with a certificate the test makes for itself.
    options.add_argument("--ignore-certificate-errors")
    options.set_capability("acceptInsecureCerts", True)
    if os.geteuid() == 0:  # the browser's sandbox cannot run as root
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def type_claim(browser, claim):
    for name, value in claim.items():
        field = browser.find_element(By.NAME, name)
        field.clear()
        field.send_keys(value)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


TOKEN = "desk-page-token-0123456789abcdefghijkl"


def give_token(browser, wait, token):
    field = wait.until(EC.visibility_of_element_located((By.ID, "access-token")))
    field.send_keys(token)
    browser.find_element(By.ID, "use-token").click()


def check_token_page(binary, folder):
    """The page against a service that wants its token on every call."""
    token_file = os.path.join(folder, "token")
    with open(os.open(token_file, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        f.write(TOKEN + "\n")
    env = dict(os.environ, QUORVELIN_TOKEN_FILE=token_file)
    cert, key = os.path.join(folder, "tls-cert"), os.path.join(folder, "tls-key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                    "/CN=localhost", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(key, 0o600)
    server, url = start_server(binary, "--allow-remote", "--tls-cert", cert, "--tls-key", key,
                               env=env)
    browser = start_browser(os.path.join(folder, "profile"))
    wait = WebDriverWait(browser, 20)
    try:
        browser.get(url + "/")
        # Asked as the page opens; a wrong token is refused and asked for again.
        give_token(browser, wait, "not-the-token")
        wait.until(EC.text_to_be_present_in_element((By.ID, "access-note"), "did not accept"))
        check(browser.find_element(By.ID, "access").is_displayed(), "asked again")
        give_token(browser, wait, TOKEN)
        wait.until(EC.invisibility_of_element_located((By.ID, "access")))

        type_claim(browser, FIRST_EXAMPLE_CLAIM)
        browser.find_element(By.ID, "price").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "total"), "1413.26"))
        check(not browser.find_element(By.ID, "access").is_displayed(), "asked only once")
        kept = browser.execute_script(
            "return [sessionStorage.length, localStorage.length, document.cookie]")
        check(kept == [1, 0, ""], "the token is kept for the tab only: %s" % kept)

        # The same tab keeps it across a reload; another tab has to be told.
        browser.refresh()
        type_claim(browser, FIRST_EXAMPLE_CLAIM)
        browser.find_element(By.ID, "price").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "total"), "1413.26"))
        check(not browser.find_element(By.ID, "access").is_displayed(), "kept for the tab")
        browser.switch_to.new_window("tab")
        browser.get(url + "/")
        wait.until(EC.visibility_of_element_located((By.ID, "access-token")))
    finally:
        browser.quit()
        server.terminate()
        log = server.stderr.read()
        server.wait(timeout=20)
    check(TOKEN not in log, "the token is never logged")
    check(log.count(" 401 ") >= 2, "the page's calls without the token were refused:\n" + log)


def main():
    binary, screenshot = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="quorvelin-desk-") as folder:
        check_token_page(binary, folder)
    server, url = start_server(binary)
    profile = tempfile.mkdtemp(prefix="quorvelin-chromium-")
    browser = start_browser(profile)
    wait = WebDriverWait(browser, 20)
    try:
        browser.get(url + "/")
        check(browser.find_element(By.XPATH, "//label[contains(., 'Type of bill')]"),
              "the claim screen's labels are on the page")

        # Enter in a field prices the claim.
        type_claim(browser, FIRST_EXAMPLE_CLAIM)
        browser.find_element(By.NAME, "hha_severity_letters").send_keys(Keys.ENTER)
        wait.until(EC.text_to_be_present_in_element((By.ID, "total"), "1413.26"))
        check(browser.find_element(By.ID, "rtc").text == "00", "return code 00")
        check(browser.find_element(By.ID, "message").text ==
              "FINAL PAYMENT WHERE NO OUTLIER APPLIES.", "the return code's message")

        browser.find_element(By.ID, "explain").click()
        wait.until(EC.visibility_of_element_located((By.ID, "explanation")))
        bars = browser.find_elements(By.CSS_SELECTOR, "#chart svg rect")
        check(len(bars) >= 6, "the chart draws the amounts, found %d bars" % len(bars))
        chart_text = browser.find_element(By.CSS_SELECTOR, "#chart svg").text
        check("1413.26" in chart_text and "wage index 0.8100" in chart_text,
              "the chart names the total and the wage index: " + chart_text)
        browser.save_screenshot(screenshot)

        # A low-utilisation claim is explained by its lines: the third example claim.
        type_claim(browser, {"hha_provider_id": "100002", "hha_cbsa": "99901",
                             "hha_revenue_qty_cov_visits_1": "1",
                             "hha_revenue_qty_cov_visits_2": "0",
                             "hha_revenue_qty_cov_visits_4": "2",
                             "hha_revenue_qty_cov_visits_5": "0",
                             "hha_revenue_qty_cov_visits_6": "0"})
        browser.find_element(By.ID, "price").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "message"), "LUPA PAYMENT"))
        browser.find_element(By.ID, "explain").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "explanation-text"),
                                                    "low-utilisation"))
        chart_text = browser.find_element(By.CSS_SELECTOR, "#chart svg").text
        check("Skilled nursing" in chart_text, "the chart has the lines: " + chart_text)
        type_claim(browser, FIRST_EXAMPLE_CLAIM)

        # A value that does not fit its field is shown beside that field.
        type_claim(browser, {"hha_hrg_no_of_days_1": "6x"})
        browser.find_element(By.ID, "price").click()
        note = wait.until(EC.visibility_of_element_located(
            (By.CSS_SELECTOR, "input[name='hha_hrg_no_of_days_1'] + .field-error")))
        check("not a number" in note.text, "the field error says what is wrong: " + note.text)

        # Three faulty fields: the claim is priced as the rules say, and each fault is named
        # beside its field in the words of its label.
        type_claim(browser, {"hha_hrg_no_of_days_1": "60", "hha_serv_from_date": "20170399",
                             "hha_init_pay_indicator": "A", "hha_cbsa": "1018"})
        browser.find_element(By.ID, "price").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "rtc"), "30"))
        expected = {
            "hha_serv_from_date": "From date 20170399 is not a calendar date",
            "hha_init_pay_indicator": "Initial payment indicator A is not 0, 1, 2 or 3",
            "hha_cbsa": "CBSA code 1018 is not 5 characters: return code 30",
        }
        notes = browser.find_elements(By.CSS_SELECTOR, ".field-problem")
        check(len(notes) == 3, "three problems shown, found %d" % len(notes))
        for field, message in expected.items():
            note = browser.find_element(By.CSS_SELECTOR, "input[name='%s'] + .field-problem" % field)
            check(note.text == message, "beside %s: %s, not %s" % (field, message, note.text))
        type_claim(browser, {"hha_serv_from_date": "20170301", "hha_init_pay_indicator": "0",
                             "hha_cbsa": "10180"})

        # A rejected claim: its code and message, and no figures.
        type_claim(browser, {"hha_hrg_no_of_days_1": "60", "hha_tob": "999"})
        browser.find_element(By.ID, "price").click()
        wait.until(EC.text_to_be_present_in_element((By.ID, "rtc"), "10"))
        check(browser.find_element(By.ID, "message").text == "INVALID TOB .", "the rejection")
        check(not browser.find_element(By.ID, "figures").is_displayed(), "no figures shown")
        check(not browser.find_element(By.ID, "total").is_displayed(), "no total shown")
        check(not browser.find_elements(By.CSS_SELECTOR, ".field-error"),
              "the earlier field error is gone")
        problems = browser.find_elements(By.CSS_SELECTOR, ".field-problem")
        check([p.text for p in problems] ==
              ["Type of bill 999 is not on the lists of bill types priced: return code 10"],
              "only the rejected claim's own problem is shown: %s" % [p.text for p in problems])
        # The refused claim's 400 is logged as a network error; nothing else may be (a script
        # error or a file the page's policy blocks).
        errors = [e for e in browser.get_log("browser")
                  if e["level"] == "SEVERE" and e.get("source") != "network"]
        check(not errors, "no errors in the page's console: %s" % errors)
    finally:
        browser.quit()
        server.terminate()
        server.wait(timeout=20)
    print("desk page checked; screenshot in " + screenshot)


if __name__ == "__main__":
    main()
