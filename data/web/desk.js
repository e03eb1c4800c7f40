// The desk page: one claim at a time, priced by POST /v1/price, shown as the payment screen
// shows it, with an explanation of how the payment is built.
"use strict";

const LINES = [
  { n: 1, name: "Physical therapy", code: "0420", earliest: true },
  { n: 2, name: "Occupational therapy", code: "0430", earliest: false },
  { n: 3, name: "Speech-language pathology", code: "0440", earliest: true },
  { n: 4, name: "Skilled nursing", code: "0550", earliest: true },
  { n: 5, name: "Medical social services", code: "0560", earliest: false },
  { n: 6, name: "Home health aide", code: "0570", earliest: false },
];

const form = document.getElementById("claim");
const SVG = "http://www.w3.org/2000/svg";

// The service's access token, when it asks for one: typed once and kept for this browser tab
// only (sessionStorage), never in the address, a cookie or the browser's lasting storage.
const TOKEN_KEY = "quorvelin-access-token";

function authorization() {
  const token = sessionStorage.getItem(TOKEN_KEY);
  return token ? { Authorization: "Bearer " + token } : {};
}

// Shows the token form and resolves once a token has been typed.
function askForToken(refused) {
  const access = document.getElementById("access");
  const input = document.getElementById("access-token");
  document.getElementById("access-note").textContent = refused
    ? "The pricing service did not accept that token. Type the access token again."
    : "The pricing service needs its access token.";
  access.hidden = false;
  input.focus();
  return new Promise((resolve) => {
    access.onsubmit = (event) => {
      event.preventDefault();
      const token = input.value.trim();
      if (token === "") return;
      sessionStorage.setItem(TOKEN_KEY, token);
      input.value = "";
      access.hidden = true;
      access.onsubmit = null;
      resolve();
    };
  });
}

// A request to the service, with the token once there is one; the token is asked for when the
// service answers 401, and asked again only when the one given was refused.
let tokenAsked = null;
async function callService(path, options) {
  for (;;) {
    const response = await fetch(path, {
      ...options,
      headers: { ...(options.headers || {}), ...authorization() },
    });
    if (response.status !== 401) return response;
    // Requests refused at the same time wait for the one question.
    if (!tokenAsked) {
      const refused = sessionStorage.getItem(TOKEN_KEY) !== null;
      sessionStorage.removeItem(TOKEN_KEY);
      tokenAsked = askForToken(refused).finally(() => { tokenAsked = null; });
    }
    await tokenAsked;
  }
}

function element(tag, attributes, text) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

function buildLineInputs() {
  const body = document.getElementById("line-inputs");
  for (const line of LINES) {
    const row = element("tr");
    row.append(element("td", {}, line.name), element("td", {}, line.code));
    const cell = (name, size, label) => {
      const td = element("td");
      td.append(element("input", { name, maxlength: String(size), inputmode: "numeric",
                                   "aria-label": label }));
      return td;
    };
    row.append(cell("hha_revenue_qty_cov_visits_" + line.n, 3, line.name + " visits"));
    row.append(cell("hha_revenue_qty_outl_units_" + line.n, 3,
                    line.name + " outlier units (15 minutes)"));
    row.append(line.earliest
      ? cell("hha_revenue_earliest_date_" + line.n, 8,
             line.name + " earliest visit date (CCYYMMDD)")
      : element("td"));
    body.append(row);
  }
}

// The claim as the API takes it: the typed fields, and the six revenue codes the claim
// screen writes with every claim. An empty field keeps its start-up value.
function claimOfForm() {
  const claim = {};
  for (const input of form.querySelectorAll("input")) {
    let value = input.value.trim();
    if (input.hasAttribute("data-upper")) value = value.toUpperCase();
    if (value !== "") claim[input.name] = value;
  }
  for (const line of LINES) claim["hha_revenue_code_" + line.n] = line.code;
  return claim;
}

// A number field as people read it, at its field's scale: the API writes numbers as JSON
// numbers, and a field whose bytes are no number as its raw text.
function figure(value, scale) {
  if (value === undefined || value === null || value === "") return "";
  if (typeof value === "number") return value.toFixed(scale);
  return String(value);
}

// A date of the record; all zeros is no date.
function dateOf(value) {
  return value === undefined || /^0*$/.test(String(value)) ? "" : String(value);
}

function amountOf(value) {
  const number = Number(figure(value, 2));
  return Number.isFinite(number) ? number : 0;
}

function clearErrors() {
  for (const node of form.querySelectorAll(".field-error, .field-problem")) node.remove();
  const problems = document.getElementById("problems");
  problems.hidden = true;
  problems.replaceChildren();
  for (const input of form.querySelectorAll("[aria-invalid]")) input.removeAttribute("aria-invalid");
  const general = document.getElementById("request-error");
  general.hidden = true;
  general.textContent = "";
}

function showError(problem) {
  const input = problem.field ? form.querySelector(`input[name="${CSS.escape(problem.field)}"]`) : null;
  if (input) {
    input.setAttribute("aria-invalid", "true");
    const note = element("span", { class: "field-error", role: "alert" }, problem.error);
    input.insertAdjacentElement("afterend", note);
    input.focus();
    return;
  }
  const general = document.getElementById("request-error");
  general.textContent = problem.error || "The claim could not be priced.";
  general.hidden = false;
}

// Every problem the service found in the typed fields, at once, each beside its field in the
// words of its label; one whose field is not on the page is listed under the form. They
// change no price and no return code.
function showProblems(problems) {
  const list = document.getElementById("problems");
  for (const problem of problems) {
    const input = form.querySelector(`input[name="${CSS.escape(problem.field)}"]`);
    if (input) {
      input.setAttribute("aria-invalid", "true");
      input.insertAdjacentElement("afterend", element("span", { class: "field-problem" }, problem.message));
    } else {
      list.append(element("li", {}, problem.message));
      list.hidden = false;
    }
  }
}

function setText(id, text) {
  document.getElementById(id).textContent = text;
}

function showPayment(priced) {
  // The return code in its two digits, as the payment screen shows it.
  const rtc = typeof priced.hha_rtc === "number" ? String(priced.hha_rtc).padStart(2, "0")
    : String(priced.hha_rtc);
  const message = priced.wk_return_message;
  // Only a priced claim has figures: a rejected one and one whose calculator could not be
  // called show their code and message alone.
  const paid = priced.pricing_status === "priced";
  document.getElementById("payment").hidden = false;
  const code = document.getElementById("rtc");
  code.textContent = rtc;
  code.classList.toggle("rejected", !paid);
  setText("message", message);
  const figures = document.getElementById("figures");
  figures.hidden = !paid;
  document.getElementById("explanation").hidden = true;
  document.getElementById("explain").setAttribute("aria-expanded", "false");
  if (!paid) return;

  setText("hrg-input", priced.hha_hrg_input_code_1);
  setText("hrg-output", priced.hha_hrg_output_code_1);
  setText("weight", figure(priced.hha_hrg_wgts_1, 4));
  setText("hrg-pay", figure(priced.hha_hrg_pay_1, 2));
  setText("wage-index", figure(priced.hold_cbsa_wageind, 4));
  setText("therapy-visits", figure(priced.hha_therapy_visits, 0));
  setText("total-visits", figure(priced.hha_total_visits, 0));
  setText("outlier", figure(priced.hha_outlier_payment, 2));
  setText("total", figure(priced.hha_total_payment, 2));

  const body = document.getElementById("line-results");
  body.replaceChildren();
  for (const line of LINES) {
    const row = element("tr");
    const number = (value) => element("td", { class: "number" }, value);
    row.append(element("td", {}, line.name),
               number(figure(priced["hha_revenue_qty_cov_visits_" + line.n], 0)),
               number(figure(priced["hha_revenue_qty_outl_units_" + line.n], 0)),
               number(line.earliest ? dateOf(priced["hha_revenue_earliest_date_" + line.n]) : ""),
               number(figure(priced["hha_revenue_doll_rate_" + line.n], 2)),
               number(figure(priced["hha_revenue_add_on_visit_amt_" + line.n], 2)),
               number(figure(priced["hha_revenue_cost_" + line.n], 2)));
    body.append(row);
  }
  buildExplanation(priced);
}

// The steps from the episode rate to the total: amounts are bars on one scale, factors are
// the numbers they are multiplied by.
function paymentSteps(priced) {
  const trace = priced.trace || {};
  const total = { label: "Total payment", amount: amountOf(priced.hha_total_payment), total: true };
  if (trace.path === "low_utilisation") {
    // Per visit: each line's visits at its rate, wage-adjusted, and the add-on of a first episode.
    const lupa = trace.lupa || {};
    const steps = LINES.map((line, i) => ({
      label: line.name, amount: amountOf((lupa.line_cost || [])[i]), part: true }));
    steps.push({ label: "First-episode add-on", amount: amountOf(lupa.add_on_adjusted), part: true });
    steps.push(total);
    return steps;
  }
  const entry = (trace.entries || [])[0] || {};
  return [
    { label: "Episode rate", amount: amountOf(trace.episode_rate) },
    { label: "× case-mix weight " + figure(priced.hha_hrg_wgts_1, 4), factor: true },
    { label: "Weighted amount", amount: amountOf(entry.weighted_amount) },
    { label: "Labor part × wage index " + figure(priced.hold_cbsa_wageind, 4),
      amount: amountOf(entry.labor_amount), part: true },
    { label: "Non-labor part", amount: amountOf(entry.nonlabor_amount), part: true },
    { label: "Supply amount", amount: amountOf(entry.supply_amount), part: true },
    { label: "× proportion " + figure(entry.proportion, 6), factor: true },
    { label: "Episode payment", amount: amountOf(entry.payment) },
    { label: "Outlier", amount: amountOf(priced.hha_outlier_payment), part: true },
    total,
  ];
}

function buildExplanation(priced) {
  const trace = priced.trace;
  const text = document.getElementById("explanation-text");
  const chart = document.getElementById("chart");
  chart.replaceChildren();
  if (!trace) {
    text.textContent = "This claim was priced by " + (priced.calculator || "no calculator") +
      ", which gives no breakdown of its amounts.";
    return;
  }
  const explanations = {
    case_mix: "the case-mix episode payment: the episode rate of " +
      figure(trace.episode_rate, 2) + " times the case-mix weight, split into a labor part " +
      "adjusted by the wage index and a non-labor part, plus the supply amount, times the " +
      "proportion paid, plus the outlier.",
    initial_percentage: "an initial percentage payment: the episode amount built from the " +
      "episode rate of " + figure(trace.episode_rate, 2) + " and the case-mix weight as for " +
      "a final claim, times the initial percentage.",
    low_utilisation: "a low-utilisation payment: each revenue line's visits at its per-visit " +
      "rate, adjusted by the wage index, plus the first-episode add-on where it applies.",
  };
  text.textContent = "Priced by " + priced.calculator + " as " +
    (explanations[trace.path] || "no payment path.");

  const steps = paymentSteps(priced);
  const rowHeight = 26, labelWidth = 250, barWidth = 380, width = labelWidth + barWidth + 90;
  const largest = Math.max(1, ...steps.map((s) => s.amount || 0));
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${steps.length * rowHeight + 8}`);
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", "How the payment is built");
  steps.forEach((step, i) => {
    const y = 4 + i * rowHeight;
    const label = document.createElementNS(SVG, "text");
    label.setAttribute("x", "0");
    label.setAttribute("y", String(y + 17));
    if (step.factor) label.setAttribute("class", "factor");
    label.textContent = step.label;
    svg.append(label);
    if (step.factor) return;
    const bar = document.createElementNS(SVG, "rect");
    const w = Math.max(1, Math.round((step.amount / largest) * barWidth));
    bar.setAttribute("x", String(labelWidth));
    bar.setAttribute("y", String(y + 3));
    bar.setAttribute("width", String(w));
    bar.setAttribute("height", String(rowHeight - 8));
    bar.setAttribute("class", "bar" + (step.part ? " part" : "") + (step.total ? " total" : ""));
    svg.append(bar);
    const value = document.createElementNS(SVG, "text");
    value.setAttribute("x", String(labelWidth + w + 6));
    value.setAttribute("y", String(y + 17));
    value.textContent = step.amount.toFixed(2);
    svg.append(value);
  });
  chart.append(svg);
}

async function price(event) {
  event.preventDefault();
  clearErrors();
  let response;
  try {
    response = await callService("/v1/price", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(claimOfForm()),
    });
  } catch (failure) {
    showError({ error: "The pricing service cannot be reached: " + failure.message });
    return;
  }
  let answer;
  try {
    answer = await response.json();
  } catch (failure) {
    showError({ error: "The pricing service answered " + response.status + " without JSON." });
    return;
  }
  if (!response.ok) {
    document.getElementById("payment").hidden = true;
    showError(answer);
    return;
  }
  showPayment(answer);
  showProblems(answer.problems || []);
}

buildLineInputs();
// Whether the service needs a token is asked as the page opens, so the operator types it
// before the first claim rather than after.
callService("/healthz", { method: "GET" }).catch(() => {});
form.addEventListener("submit", price);
form.addEventListener("reset", () => {
  clearErrors();
  document.getElementById("payment").hidden = true;
});
document.getElementById("explain").addEventListener("click", (event) => {
  const section = document.getElementById("explanation");
  section.hidden = !section.hidden;
  event.target.setAttribute("aria-expanded", String(!section.hidden));
});
