// quorvelin: prices home health episode claims of the 2017 period, on screen or by file.

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <thread>

#include "batch/price_command.hpp"
#include "driver/calculator_modules.hpp"
#include "manager/hhmgr.hpp"
#include "manager/settings.hpp"

// A standard stream closed by the caller (`2>&-`) would be the number the next open gets, and
// diagnostics would land in the output file: each closed one is held by /dev/null instead.
static void hold_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are open, so the open takes this one.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) return;
  }
}

int main(int argc, char** argv) {
  hold_closed_standard_streams();
  CLI::App app{"Quorvelin prices home health episode claims of the 2017 payment period."};
  const std::string settings =
      "Settings (environment):\n"
      "  CBSAXFILE            wage index file (default: <data>/CBSAX.txt)\n"
      "  HRGFILE              case-mix weight file (default: <data>/HRG.txt)\n"
      "  REVFILE              revenue rate file (default: <data>/REV.txt)\n"
      "  QUORVELIN_PANELS     panel file (default: <data>/HH_QUORVELIN.pan)\n"
      "  QUORVELIN_MODULES    folder of the older-period calculator modules (no default)\n"
      "  QUORVELIN_SAVE_DIR   folder where Alt+P saves a payment (default: the working folder)\n"
      "Unset or empty means the default; <data> is the data folder found beside the program:\n"
      "  " +
      quorvelin::default_data_folder() + "\n";
  app.footer("Batch pricing: quorvelin price --help\n\n" + settings);
  app.set_version_flag("--version", std::string("quorvelin ") + QUORVELIN_VERSION);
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
      "Older-period calculators (through dates before 2017): each module in\n"
      "QUORVELIN_MODULES runs in a host process of its own, started at its first claim and\n"
      "called one claim at a time. A module that crashes, exits or does not answer within\n" +
      std::to_string(quorvelin::kModuleCallLimit.count() / 1000) +
      " seconds costs only that claim: it is written unpaid, as it stood before the call,\n"
      "with a message naming the module and what happened (signal, exit status, time-out),\n"
      "and the module is started again for the next claim. A module is loaded only when the\n"
      "file and every folder on the way to it (links resolved) are owned by root or you and\n"
      "not writable by group or others; otherwise it is refused, naming the path and fault.\n"
      "Exit status: 0 every claim priced; 1 every claim written, but some could not be\n"
      "priced (older-period calculator missing, refused or failed); 2 the run stopped (a\n"
      "reference file not loaded, a malformed claim, or a file that cannot be read or\n"
      "written).\n\n" +
      settings);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end with 0; a command line that cannot be read stops the run.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (price_cmd->parsed()) return quorvelin::run_price(price);
  quorvelin::InteractiveOptions options;
  if (!script.empty()) options.script = script.c_str();
  if (!script_record.empty()) options.script_record = script_record.c_str();
  return quorvelin::HHMGR(options);
}
