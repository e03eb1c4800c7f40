// quorvelin: prices home health episode claims of the 2017 period, on screen or by file.

#include <CLI/CLI.hpp>
#include <thread>

#include "batch/price_command.hpp"
#include "manager/hhmgr.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Quorvelin prices home health episode claims of the 2017 payment period."};
  app.footer(
      "Settings (environment): CBSAXFILE, HRGFILE, REVFILE name the reference files;\n"
      "QUORVELIN_PANELS the panel file HH_QUORVELIN.pan; QUORVELIN_MODULES the folder of\n"
      "older-period calculator modules. Unset means the default files in data/.");
  std::string script;
  std::string script_record;
  app.add_option("--script", script, "drive the screens from an events file (for tests)");
  app.add_option("--record", script_record, "with --script: write the conversations to this file");

  quorvelin::PriceOptions price;
  CLI::App* price_cmd = app.add_subcommand("price", "price a file of claims");
  price_cmd->add_option("--input,-i", price.input, "claim file (default: standard input)");
  price_cmd->add_option("--output,-o", price.output, "result file (default: standard output)");
  price_cmd->add_option("--from", price.from, "input format: record or csv")
      ->check(CLI::IsMember({"record", "csv"}))
      ->capture_default_str();
  price_cmd->add_option("--to", price.to, "output format: record, csv or jsonl")
      ->check(CLI::IsMember({"record", "csv", "jsonl"}))
      ->capture_default_str();
  price_cmd->add_option("--jobs,-j", price.jobs, "threads (default: the number of cores)");

  CLI11_PARSE(app, argc, argv);
  if (price_cmd->parsed()) return quorvelin::run_price(price);
  quorvelin::InteractiveOptions options;
  if (!script.empty()) options.script = script.c_str();
  if (!script_record.empty()) options.script_record = script_record.c_str();
  return quorvelin::HHMGR(options);
}
