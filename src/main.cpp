// quorvelin: prices home health episode claims of the 2017 period, on screen or by file.

#include <CLI/CLI.hpp>
#include <thread>

#include "batch/price_command.hpp"
#include "manager/hhmgr.hpp"
#include "manager/settings.hpp"
#include "serve/serve_command.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Quorvelin prices home health episode claims of the 2017 payment period."};
  const std::string settings =
      "Settings (environment):\n"
      "  CBSAXFILE          wage index file (default: <data>/CBSAX.txt)\n"
      "  HRGFILE            case-mix weight file (default: <data>/HRG.txt)\n"
      "  REVFILE            revenue rate file (default: <data>/REV.txt)\n"
      "  QUORVELIN_PANELS   panel file (default: <data>/HH_QUORVELIN.pan)\n"
      "  QUORVELIN_MODULES  folder of the older-period calculator modules (no default)\n"
      "  QUORVELIN_TOKEN_FILE  serve: file holding the access token for --allow-remote\n"
      "  QUORVELIN_BODY_LIMIT  serve: largest request body in bytes (default: 16777216)\n"
      "Unset or empty means the default; <data> is the data folder found beside the program:\n"
      "  " +
      quorvelin::default_data_folder() + "\n";
  app.footer("Batch pricing: quorvelin price --help\nService: quorvelin serve --help\n\n" +
             settings);
  std::string script;
  std::string script_record;
  app.add_option("--script", script, "drive the screens from an events file (for tests)");
  app.add_option("--record", script_record, "with --script: write the conversations to this file");

  quorvelin::PriceOptions price;
  CLI::App* price_cmd = app.add_subcommand("price", "price a file of claims");
  price_cmd->add_option("--input,-i", price.input, "claim file (default or -: standard input)");
  price_cmd->add_option("--output,-o", price.output, "result file (default or -: standard output)");
  price_cmd->add_option("--from", price.from, "input format: record or csv")
      ->check(CLI::IsMember({"record", "csv"}))
      ->capture_default_str();
  price_cmd->add_option("--to", price.to, "output format: record, csv or jsonl")
      ->check(CLI::IsMember({"record", "csv", "jsonl"}))
      ->capture_default_str();
  price_cmd->add_option("--jobs,-j", price.jobs, "threads (default: the number of cores)")
      ->check(CLI::Range(0u, 1024u));
  price_cmd->footer(
      "Formats:\n"
      "  record  the claim record: 650 bytes and a newline per claim (in and out)\n"
      "  csv     a header row of field names in lower case (hha_tob, hha_serv_thru_date,\n"
      "          hha_revenue_qty_cov_visits_1, ...), then one row a claim. In: any claim\n"
      "          field; a missing column or empty value means the field's start-up value;\n"
      "          numbers may be given short (5) or with a point (155.05). Out: every input\n"
      "          and output field, wk_return_message, hold_cbsa_wageind, calculator.\n"
      "  jsonl   out only: one JSON object a claim, the csv columns plus \"trace\", the\n"
      "          calculator's intermediate amounts.\n"
      "Exit status: 0 every claim priced; 1 every claim written, but some could not be\n"
      "priced (older-period calculator missing); 2 the run stopped (a reference file not\n"
      "loaded, a malformed claim, or a file that cannot be read or written).\n\n" +
      settings);

  quorvelin::ServeOptions serve;
  CLI::App* serve_cmd = app.add_subcommand("serve", "price claims over HTTP, with the desk page");
  serve_cmd->add_option("--listen", serve.listen, "address and port, ADDR:PORT (port 0: any free)")
      ->capture_default_str();
  serve_cmd->add_flag("--allow-remote", serve.allow_remote,
                      "listen beyond this machine; every request then needs the bearer token "
                      "of QUORVELIN_TOKEN_FILE");
  serve_cmd->add_option("--cors-origin", serve.cors_origin,
                        "allow this one origin to call the API from a browser");
  serve_cmd->add_option("--threads", serve.threads, "connections served at once")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  serve_cmd->footer(
      "Endpoints:\n"
      "  POST /v1/price        claims as application/json (one object or an array),\n"
      "                        application/x-ndjson or text/csv; answered in the same form\n"
      "  GET /v1/return-codes  return codes and their messages\n"
      "  GET /v1/tables        the loaded reference tables\n"
      "  GET /healthz          {\"status\":\"ok\"}\n"
      "  GET /                 the desk page\n"
      "Signals: SIGHUP reloads the reference files; SIGTERM or SIGINT stops after the requests\n"
      "in flight. Exit status: 0 stopped by a signal; 2 it could not start.\n\n" +
      settings);

  CLI11_PARSE(app, argc, argv);
  if (price_cmd->parsed()) return quorvelin::run_price(price);
  if (serve_cmd->parsed()) return quorvelin::run_serve(serve);
  quorvelin::InteractiveOptions options;
  if (!script.empty()) options.script = script.c_str();
  if (!script_record.empty()) options.script_record = script_record.c_str();
  return quorvelin::HHMGR(options);
}
