// quorvelin: prices home health episode claims of the 2017 period, on screen or by file.

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <iostream>
#include <thread>

#include "batch/compare_command.hpp"
#include "batch/convert_command.hpp"
#include "batch/price_command.hpp"
#include "driver/calculator_modules.hpp"
#include "formats/claim_formats.hpp"
#include "manager/hhmgr.hpp"
#include "pipeline/pricing_tables_load.hpp"
#include "records/return_codes.hpp"
#include "serve/serve_command.hpp"
#include "tables/settings.hpp"

// A standard stream closed by the caller (`2>&-`) would be the number the next open gets, and
// diagnostics would land in the output file: each closed one is held by /dev/null instead.
static void hold_closed_standard_streams() {
  // The loop goes upward because open returns the lowest free number: with 0 and 1 open and 2
  // closed, the third turn's open gets exactly 2. Going downward, a closed 0 would receive the
  // /dev/null meant for 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // F_GETFD only reads the descriptor's flags, so the probe changes nothing. errno is meaningful
    // only after a -1, hence the order of the two tests; EBADF is the failure that means closed,
    // and any other leaves the stream as it is.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are open, so the open takes this one.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) return;
  }
}

// The options `quorvelin price` and `quorvelin convert` share: the claim files, their formats,
// the threads and the number form.
template <typename Options>
void add_claim_file_options(
    CLI::App& command, Options& options,
    const std::vector<std::string>& to_formats = quorvelin::claim_file_formats(false)) {
  // Each option keeps a reference to a member of options, and the parse writes through it later.
  // The structure passed in must therefore still exist when app.parse runs, so main declares it in
  // its own scope, not in a block around this call.
  command.add_option("--input,-i", options.input, "claim file (default or -: standard input)");
  command.add_option("--output,-o", options.output, "result file (default or -: standard output)");
  // The argument true asks for the input formats, where the default of to_formats asks with false
  // for the output ones. One list feeds both the help text and the IsMember check, so the formats
  // named are the formats accepted.
  const std::vector<std::string> from_formats = quorvelin::claim_file_formats(true);
  command.add_option("--from", options.from, "input format: " + quorvelin::either_of(from_formats))
      ->check(CLI::IsMember(from_formats))
      ->capture_default_str();
  // A caller may narrow to_formats, as compare does. capture_default_str copies the value
  // options.to holds at this moment into the help, so a default assigned after this call would not
  // be shown there.
  command.add_option("--to", options.to, "output format: " + quorvelin::either_of(to_formats))
      ->check(CLI::IsMember(to_formats))
      ->capture_default_str();
  // Both ends of the range are accepted: -j 0 and -j 256 pass, -j 257 is a usage error. The check
  // looks only at a value that was given, so leaving the option out keeps the structure's own
  // default.
  command.add_option("--jobs,-j", options.jobs, "threads, at most 256 (default: the cores)")
      ->check(CLI::Range(0u, 256u));
  command.add_flag("--digits", options.digits,
                   "csv and jsonl numbers as the record's digit strings (000015505)");
}

// The table of return codes, one line a code: its status and its message, or when it is set
// where the code has no message of its own.
static std::string return_codes_help() {
  // The table is built from return_codes() on each start, so a code added there appears in the
  // price help without a change here.
  std::string text =
      "Return codes (pricing_status, then the message; for a code whose message is the\n"
      "undefined-code text, when it is set):\n";
  for (const quorvelin::ReturnCode& code : quorvelin::return_codes()) {
    std::string line = "  " + std::string(code.code) + " " +
                       std::string(quorvelin::pricing_status_name(code.status));
    // Pads the line so that the messages start in one column: two spaces, a two-digit code, a
    // space and "priced" make 11 characters and get 3 more, while "rejected" makes 13 and gets 1.
    // resize also cuts, so after a two-digit code a status name has at most 8 letters if a space
    // is to remain before the message.
    line.resize(14, ' ');
    text += line +
            std::string(code.message == quorvelin::kUndefinedCodeText ? code.when : code.message) +
            "\n";
  }
  return text +
         "  Any other code (set by an older-period calculator, or not two digits) is\n"
         "  unknown: shown with its code, its payment reported apart in the summary.\n";
}

// Declares every option first, parses once, then hands over to one subcommand or, when none was
// given, to the desk screens. The value returned by the chosen part is the exit status.
int main(int argc, char** argv) {
  // This has to come before anything that may open a file or write a diagnostic, since the first
  // open after start would otherwise take the number of a closed stream.
  hold_closed_standard_streams();
  CLI::App app{"Quorvelin prices home health episode claims of the 2017 payment period."};
  // Built at run time because its last line names the data folder that default_data_folder()
  // finds. The block ends the footers of the program itself and of price, compare and serve, so it
  // must be complete before the first of them is set.
  const std::string settings =
      "Settings (environment):\n"
      "  CBSAXFILE            wage index file (default: <data>/CBSAX.txt)\n"
      "  HRGFILE              case-mix weight file (default: <data>/HRG.txt)\n"
      "  REVFILE              revenue rate file (default: <data>/REV.txt)\n"
      "  QUORVELIN_PANELS     panel file (default: <data>/HH_QUORVELIN.pan)\n"
      "  QUORVELIN_MODULES    folder of the older-period calculator modules (no default)\n"
      "  QUORVELIN_RATES      the period's rates file, name = value lines as in\n"
      "                       <data>/rates-2017.txt (default: the built-in 2017 rates);\n"
      "                       --rates FILE overrides it\n"
      "  QUORVELIN_SAVE_DIR   folder where Alt+P saves a payment (default: the working folder)\n"
      "  QUORVELIN_TOKEN_FILE serve: file holding the access token for --allow-remote, of\n"
      "                       32 bytes or more, readable by its owner alone (default: token\n"
      "                       in $CREDENTIALS_DIRECTORY, when the service manager sets it)\n"
      "  QUORVELIN_BODY_LIMIT serve: largest request body in bytes (default: 16777216)\n"
      "  QUORVELIN_TLS_CERT   serve: TLS certificate chain, as --tls-cert\n"
      "  QUORVELIN_TLS_KEY    serve: TLS private key, as --tls-key\n"
      "  QUORVELIN_MAX_CONNECTIONS serve: connections open at once (default: 10000)\n"
      "  QUORVELIN_IDLE_TIMEOUT    serve: seconds a connection may wait between requests (5)\n"
      "  QUORVELIN_HEADER_TIMEOUT  serve: seconds for a request's whole header (10)\n"
      "  QUORVELIN_BODY_TIMEOUT    serve: seconds for a request's whole body, and for each\n"
      "                            piece of an answer (60)\n"
      "  QUORVELIN_MAX_CLAIMS serve: most claims in one request, counted before pricing;\n"
      "                       more is a 413 (default: 100000)\n"
      "  QUORVELIN_MAX_INFLIGHT_CLAIMS serve: most claims priced or answered at once over\n"
      "                       every connection; past it 503 with Retry-After (default: 200000)\n"
      "Unset or empty means the default; <data> is the data folder found beside the program:\n"
      "  " +
      quorvelin::default_data_folder() + "\n";
  // This footer belongs to the bare command; each subcommand sets its own below. The exit statuses
  // are typed by hand, so a change to what HHMGR or the usage-error branch returns has to be
  // repeated here.
  app.footer(
      "Batch pricing: quorvelin price --help; what-if pricing: quorvelin compare --help;\n"
      "conversion: quorvelin convert --help;\n"
      "service: quorvelin serve --help\n"
      "Exit status: 2 a usage error (the reason and this hint); the desk program: the status\n"
      "of its final close of the screens, 0 when they close cleanly; price, convert and serve\n"
      "list theirs in their --help.\n\n" +
      settings);
  // The first literal is made a std::string so that + joins text. The same line is given to the
  // program and to each subcommand, so `quorvelin --version` and `quorvelin price --version` print
  // the same thing.
  const std::string version = std::string("quorvelin ") + QUORVELIN_VERSION;
  app.set_version_flag("--version", version);
  // These strings must outlive the HHMGR call at the end of main, because the interactive options
  // receive bare pointers into script and script_record, not copies.
  std::string script;
  std::string script_record;
  // Read only on the desk path below. Each pricing subcommand binds a --rates of its own to its
  // own structure, so a value placed before the subcommand's name does not reach it.
  std::string rates;
  // For tests only, so --help does not list them (the group "" hides an option).
  app.add_option("--script", script, "drive the screens from an events file")->group("");
  // HHMGR looks at this path only when it builds the script back end; on the terminal it has no
  // effect.
  app.add_option("--record", script_record, "with --script: write the conversations to this file")
      ->group("");
  app.add_option("--rates", rates, "price with the rates of this file (see QUORVELIN_RATES)");

  // Options are bound by reference to this object's members, and run_price gets the object after
  // the parse has filled it. The compare, convert and serve structures further down follow the
  // same pattern.
  quorvelin::PriceOptions price;
  // The app owns the subcommand; the pointer stays valid as long as app does and is used again
  // after the parse to ask whether this command was given.
  CLI::App* price_cmd = app.add_subcommand("price", "price a file of claims");
  add_claim_file_options(*price_cmd, price);
  price_cmd->add_option("--summary", price.summary, "write the run's summary to this JSON file");
  price_cmd->add_option("--report", price.report,
                        "write a page of the run's facts and charts to this HTML file");
  price_cmd->add_option("--rates", price.rates,
                        "price with the rates of this file (see QUORVELIN_RATES)");
  price_cmd->add_flag("--quiet,-q", price.quiet, "no summary and no progress on standard error");
  // A version flag on the app alone is not an option of the subcommand, so each one registers it
  // again.
  price_cmd->set_version_flag("--version", version);
  // The time limit and the return codes are taken from the code that uses them, while the formats
  // and exit statuses are plain text to be kept in step by hand. The limit is divided by 1000 in
  // whole numbers: a count of 10000 prints as 10, and 1500 would print as 1.
  price_cmd->footer(
      "Formats:\n"
      "  record  the claim record: 650 bytes and a newline per claim (in and out)\n"
      "  csv     a header row of field names in lower case (hha_tob, hha_serv_thru_date,\n"
      "          hha_revenue_qty_cov_visits_1, ...), then one row a claim. In: any claim\n"
      "          field; a missing column or empty value means the field's start-up value;\n"
      "          numbers as people write them: 5 is 5.00 in an amount, 003 and 3 are the\n"
      "          same count, 155.05 has its point. Out: every input and output field,\n"
      "          pricing_status (priced, rejected, not_priced, unknown: see Return\n"
      "          codes below), wk_return_message,\n"
      "          hold_cbsa_wageind, calculator, then hha_reserved_id and the fillers.\n"
      "          Bytes of a number field that are no number, and text that is not\n"
      "          printable ASCII or begins with raw:, are written raw:... (a backslash\n"
      "          doubled, other bytes \\xHH) and read back as they were.\n"
      "  jsonl   out only: one JSON object a claim, the csv columns (numbers as JSON\n"
      "          numbers; dates and the return code hha_rtc, \"07\", as strings) plus\n"
      "          \"trace\", the calculator's intermediate amounts.\n"
      "Older-period calculators (through dates before 2017): each module in\n"
      "QUORVELIN_MODULES runs in a host process of its own, started at its first claim and\n"
      "called one claim at a time. A module that crashes, exits or does not answer within\n" +
      std::to_string(quorvelin::kModuleCallLimit.count() / 1000) +
      " seconds costs only that claim: it is written unpriced, as it stood before the\n"
      "call, with pricing_status not_priced and a message naming the module and what\n"
      "happened (signal, exit status, time-out); the module is started again for the next\n"
      "claim. A host that ended between claims is started again before it is handed one.\n"
      "A module is loaded only when the file and every folder on the way to it\n"
      "(links resolved) are owned by root or you and not writable by group or others;\n"
      "otherwise it is refused, naming the path and the fault.\n"
      "A summary (claims by status, return codes, total payment, time) goes to standard\n"
      "error at the end unless --quiet.\n" +
      return_codes_help() +
      "Exit status: 0 every claim priced or rejected by its return code; 1 every claim\n"
      "written, but some could not be priced (older-period calculator missing, refused or\n"
      "failed); 2 the\n"
      "run stopped or never started: a usage error, a reference file not loaded, a\n"
      "malformed claim, the output or the summary is the input, the summary is the\n"
      "output, or a file that cannot be read or written (every claim before the stop\n"
      "has been written).\n\n" +
      settings);

  // Carries both sides of the comparison: the plain members describe the current side, the
  // proposed_ ones the other.
  quorvelin::CompareOptions compare;
  CLI::App* compare_cmd = app.add_subcommand(
      "compare", "price a file of claims under the current and under proposed reference files");
  // The explicit list replaces the default one, so `--to record` is refused for compare, whose
  // rows hold two results for each claim and do not fit the claim record.
  add_claim_file_options(*compare_cmd, compare, {"csv", "jsonl"});
  compare_cmd->add_option("--proposed-cbsa", compare.proposed_cbsa,
                          "proposed wage index file (default: the current one)");
  compare_cmd->add_option("--proposed-hrg", compare.proposed_hrg,
                          "proposed case-mix weight file (default: the current one)");
  compare_cmd->add_option("--proposed-rev", compare.proposed_rev,
                          "proposed revenue rate file (default: the current one)");
  // Sets the rates of the current side only; the proposed side has its own option, which falls
  // back to these when it is left out. With --rates A alone both sides price with A, and adding
  // --proposed-rates B changes only the second.
  compare_cmd->add_option("--rates", compare.rates,
                          "price the current side with the rates of this file (see "
                          "QUORVELIN_RATES)");
  compare_cmd->add_option("--proposed-rates", compare.proposed_rates,
                          "proposed rates file (default: the current rates)");
  compare_cmd->add_flag("--full", compare.full, "each row carries both sides' whole priced claims");
  compare_cmd->add_option("--summary", compare.summary,
                          "write the comparison's summary to this JSON file");
  compare_cmd->add_option("--report", compare.report,
                          "write a page of the comparison's facts and charts to this HTML file");
  compare_cmd->add_flag("--quiet,-q", compare.quiet,
                        "no summary and no progress on standard error");
  compare_cmd->set_version_flag("--version", version);
  compare_cmd->footer(
      "Each claim is read once and priced twice, in the same order: under the current\n"
      "reference files and rates (CBSAXFILE, HRGFILE, REVFILE, QUORVELIN_RATES or --rates,\n"
      "as for quorvelin price) and under the proposed ones (any not given: the current\n"
      "one). Each side has its own pricer and its own older-period module hosts.\n"
      "Rows (csv or jsonl): hha_claim_id, hha_provider_id, hha_cbsa, then for each side\n"
      "(current_, proposed_) the case-mix group of entry 1, the return code, the status\n"
      "and the total payment, then the difference (proposed minus current payment; a\n"
      "claim not paid on a side counts 0.00 there). --full adds both sides' whole priced\n"
      "claims: csv columns current_<column> and proposed_<column> of quorvelin price's\n"
      "csv, jsonl members current_claim and proposed_claim (with the trace).\n"
      "The summary (both totals and the difference, overall and by return code, area,\n"
      "case-mix group and provider, and the claims whose return code or status changed)\n"
      "goes to --summary; standard error shows the totals and the ten areas whose\n"
      "payment changed most, unless --quiet.\n"
      "Exit status: as quorvelin price; a proposed file that cannot be read, is malformed\n"
      "or loads no entry stops the run before any claim (2).\n\n" +
      settings);

  // Shares the claim-file options with price and compare but has no rates option, since nothing is
  // priced.
  quorvelin::ConvertOptions convert;
  CLI::App* convert_cmd =
      app.add_subcommand("convert", "turn a claim file into another format, without pricing");
  add_claim_file_options(*convert_cmd, convert);
  convert_cmd->add_option("--summary", convert.summary,
                          "write the run's summary (input, version, claims) to this JSON file");
  convert_cmd->set_version_flag("--version", version);
  // The settings block is left off here, unlike in the other footers: it is mostly about reference
  // files, rates and the service, which a conversion does not need.
  convert_cmd->footer(
      "The formats of quorvelin price, without pricing: csv and jsonl carry the claim's\n"
      "fields, its reserved identifier and fillers, so record -> csv -> record gives back\n"
      "every byte.\n"
      "Exit status: 0 every claim converted; 2 a usage error, a malformed claim (every\n"
      "claim before it has been written), the output is the input, or a file that cannot\n"
      "be read or written.\n");

  // The service reads no claim files, so it does not use add_claim_file_options and declares all
  // its options itself.
  quorvelin::ServeOptions serve;
  CLI::App* serve_cmd = app.add_subcommand("serve", "price claims over HTTP, with the desk page");
  // The default address is shown from the structure's initial value, so the help follows a change
  // made there.
  serve_cmd->add_option("--listen", serve.listen, "address and port, ADDR:PORT (port 0: any free)")
      ->capture_default_str();
  serve_cmd->add_flag("--allow-remote", serve.allow_remote,
                      "listen beyond this machine, over TLS only; every request then needs the "
                      "bearer token of QUORVELIN_TOKEN_FILE");
  serve_cmd->add_option("--tls-cert", serve.tls_cert,
                        "TLS certificate chain (PEM); default QUORVELIN_TLS_CERT, else tls-cert "
                        "in $CREDENTIALS_DIRECTORY");
  serve_cmd->add_option("--tls-key", serve.tls_key,
                        "TLS private key (PEM); default QUORVELIN_TLS_KEY, else tls-key in "
                        "$CREDENTIALS_DIRECTORY");
  serve_cmd->add_option("--allow-host", serve.allow_hosts,
                        "on loopback, also answer requests with this Host name (a reverse "
                        "proxy's); may be given again");
  serve_cmd->add_flag("--allow-empty-tables", serve.allow_empty_tables,
                      "start even when a reference file fails or loads no entries; /readyz "
                      "answers 503 until a reload loads every table");
  serve_cmd->add_option("--cors-origin", serve.cors_origin,
                        "allow this one origin to call the API from a browser");
  // Zero is refused here, although --jobs accepts it: the way to ask for one thread a core is to
  // leave the option out. 1 and 1024 are the first and last values that pass.
  serve_cmd
      ->add_option("--threads", serve.threads,
                   "requests handled at once (default: one a core); connections are many "
                   "more, up to QUORVELIN_MAX_CONNECTIONS")
      ->check(CLI::Range(1u, 1024u));
  serve_cmd->add_option("--rates", serve.rates,
                        "price with the rates of this file (see QUORVELIN_RATES)");
  serve_cmd->set_version_flag("--version", version);
  // The endpoints, the signal behaviour and the 5 s stop limit are written out as text, so a
  // change to any of them in the service has to be made here as well.
  serve_cmd->footer(
      "Endpoints:\n"
      "  POST /v1/price        claims as application/json (one object or an array),\n"
      "                        application/x-ndjson or text/csv; answered in the same form\n"
      "  GET /v1/return-codes  return codes and their messages\n"
      "  GET /v1/tables        the loaded reference tables\n"
      "  GET /healthz          {\"status\":\"ok\"} while the process lives\n"
      "  GET /readyz           200 {\"status\":\"ready\"} while every table is loaded with\n"
      "                        entries; 503 {\"status\":\"not ready\",\"reason\":...} otherwise\n"
      "  GET /                 the desk page\n"
      "Answers of 1 KiB or more are compressed with gzip for a caller that accepts it\n"
      "(Accept-Encoding: gzip).\n"
      "Signals: SIGHUP reloads the reference files and the rates file; a reload in which a\n"
      "file fails or a table loads no entries is refused and logged, and the tables loaded\n"
      "before stay. SIGTERM or SIGINT stops: requests under way have 5 s to finish, then are\n"
      "cut.\n"
      "Exit status: 0 stopped by a signal; 2 a usage error, or it could not start: the rates\n"
      "file was refused, or a reference file failed or loaded no entries (without\n"
      "--allow-empty-tables).\n\n" +
      settings);

  // The parse fills the structures bound above. It reports --help and --version by throwing too,
  // so the handler has to tell these from real errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 gives its help and version exceptions exit code 0. app.exit prints the text they ask
    // for and returns that 0, so these requests do not end as usage errors.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    // A usage error: the reason and where to look, exit status 2.
    const CLI::App* command = convert_cmd->parsed()   ? convert_cmd
                              : price_cmd->parsed()   ? price_cmd
                              : compare_cmd->parsed() ? compare_cmd
                              : serve_cmd->parsed()   ? serve_cmd
                                                      : &app;
    // parsed() is already true for a subcommand whose own options were refused, so the hint can
    // point at the right help: `quorvelin price --jobs 300` is reported as "quorvelin price" and
    // the bare command as "quorvelin".
    const std::string name = command == &app ? "quorvelin" : "quorvelin " + command->get_name();
    std::cerr << name << ": " << e.what() << "\nRun " << name << " --help for the options.\n";
    // Returned in place of the library's own error code, so that scripts see the documented status
    // 2 for every usage error.
    return 2;
  }
  // Subcommands are optional, so these tests may all fail, and control then falls through to the
  // desk program. Each branch returns, so at most one command runs.
  if (price_cmd->parsed()) return quorvelin::run_price(price);
  if (convert_cmd->parsed()) return quorvelin::run_convert(convert);
  if (compare_cmd->parsed()) return quorvelin::run_compare(compare);
  if (serve_cmd->parsed()) return quorvelin::run_serve(serve);
  quorvelin::InteractiveOptions options;
  // A refused rates file ends the run before the first screen, as a usage error does.
  std::string problem;
  // rates_file_path turns the option's text, empty when --rates was not given, into the path to
  // load. The call yields the rates or leaves its reason in problem, and it records in
  // options.rates_source where the rates came from, which the manager adds to its table sources.
  const std::optional<quorvelin::PeriodRates> period_rates = quorvelin::load_period_rates(
      quorvelin::rates_file_path(rates), problem, &options.rates_source);
  // The test must stand before the dereference below, as an empty optional has no rates to copy.
  if (!period_rates) {
    std::cerr << "quorvelin: " << problem << "\nquorvelin: " << quorvelin::kRatesFileAdvice << "\n";
    return 2;
  }
  options.rates = *period_rates;
  // The pointer stays null when no script was given, and HHMGR then starts the terminal back end.
  if (!script.empty()) options.script = script.c_str();
  if (!script_record.empty()) options.script_record = script_record.c_str();
  // The exit status is the result of the final close of the screens, or 2 when HHMGR could not
  // load the panels or start a back end.
  return quorvelin::HHMGR(options);
}
