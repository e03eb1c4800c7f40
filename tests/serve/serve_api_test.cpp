// The service as a caller sees it: the built program started on a free loopback port.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "records/hostile_claims.hpp"
#include "records/return_codes.hpp"
#include "serve/gunzip.hpp"
#include "serve/http_client.hpp"
#include "serve/server_process.hpp"
#include "serve/tls_files.hpp"
#include "tables/scoped_env.hpp"
#include "tables/sha256sum.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;
using testing::HttpAnswer;
using testing::HttpClient;
using testing::ServerProcess;
using testing::TempFolder;

const std::string kData = std::string(QUORVELIN_SOURCE_DIR) + "/data";
const std::string kExamples = kData + "/example-claims.csv";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What `quorvelin <arguments> --input <input>` writes.
std::string program_output(const std::string& arguments, const std::string& input) {
  const std::string command =
      std::string(QUORVELIN_EXECUTABLE) + " " + arguments + " --input " + input + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What `quorvelin price` writes for a file, the form the service must speak.
std::string batch_output(const std::string& input, const std::string& to) {
  return program_output("price --from csv --to " + to, input);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_csv_simple(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

// The example claims as JSON objects, with only the values the file gives.
std::vector<json> example_objects() {
  const std::vector<std::string> lines = lines_of(read_file(kExamples));
  const std::vector<std::string> names = split_csv_simple(lines[0]);
  std::vector<json> claims;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split_csv_simple(lines[i]);
    json claim = json::object();
    for (std::size_t c = 0; c < names.size(); ++c)
      if (c < cells.size() && !cells[c].empty()) claim[names[c]] = cells[c];
    claims.push_back(claim);
  }
  return claims;
}

// `piece` `times` over, between `head` and `tail`.
std::string repeated(std::string_view piece, std::size_t times, std::string_view head = {},
                     std::string_view tail = {}) {
  std::string text(head);
  text.reserve(head.size() + piece.size() * times + tail.size());
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text.append(tail);
}

std::optional<HttpAnswer> post(HttpClient& client, const std::string& body, const char* type,
                               const std::string& path = "/v1/price") {
  return client.Post(path, body, type);
}

class ServeApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServerProcess({}, {{"QUORVELIN_BODY_LIMIT", "1048576"},
                                     {"QUORVELIN_MODULES", ""},
                                     {"CBSAXFILE", ""},
                                     {"HRGFILE", ""},
                                     {"REVFILE", ""}});
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_GT(server_->port(), 0) << server_->log(); }
  HttpClient client() { return HttpClient("127.0.0.1", server_->port()); }

  static ServerProcess* server_;
};
ServerProcess* ServeApi::server_ = nullptr;

// A caller can tell which files priced an answer: /v1/tables names each by its digest, and every
// answer, a refused one too, carries the digest of them all.
TEST_F(ServeApi, NamesTheFilesItPricesWithOnEveryAnswer) {
  auto c = client();
  auto tables = c.Get("/v1/tables");
  ASSERT_TRUE(tables);
  const json listing = json::parse(tables->body);
  EXPECT_EQ(listing["version"], QUORVELIN_VERSION);
  std::vector<std::string> digests;
  std::size_t i = 0;
  for (const char* file : {"/CBSAX.txt", "/HRG.txt", "/REV.txt"}) {
    const json& table = listing["tables"][i++];
    EXPECT_EQ(table["sha256"], testing::sha256sum(kData + file)) << file;
    EXPECT_EQ(table["bytes"], std::filesystem::file_size(kData + file)) << file;
    digests.push_back(table["sha256"]);
  }
  EXPECT_EQ(listing["rates"]["label"], "Rates File");
  digests.push_back(listing["rates"]["sha256"]);
  const std::string named = "sha256=" + testing::digest_of_digests(digests);
  EXPECT_EQ(listing["tables_sha256"], named.substr(7));
  EXPECT_EQ(tables->get_header_value("X-Quorvelin-Tables"), named);
  for (const auto& answer : {c.Get("/healthz"), c.Get("/no-such-path"),
                             post(c, "{}", "application/json"), post(c, "x", "text/plain")}) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("X-Quorvelin-Tables"), named) << answer->status;
  }
}

// Before the mend a large answer went out whole and uncompressed, whatever the caller took.
TEST_F(ServeApi, AnswersInGzipWhenTheCallerAcceptsIt) {
  auto c = client();
  std::string csv = read_file(kExamples);
  const std::string rows = csv.substr(csv.find('\n') + 1);
  for (int i = 0; i < 200; ++i) csv += rows;
  const auto plain = post(c, csv, "text/csv");
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->status, 200);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  for (const char* path : {"/v1/price", "/v1/return-codes"}) {
    const bool priced = std::string_view(path) == "/v1/price";
    const testing::Headers accept = {{"Accept-Encoding", "gzip, deflate"}};
    const auto zipped = priced ? c.Post(path, csv, "text/csv", accept) : c.Get(path, accept);
    ASSERT_TRUE(zipped) << path;
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip") << path;
    const std::string body = testing::gunzip(zipped->body);
    EXPECT_EQ(body, priced ? plain->body : c.Get(path)->body) << path;
    if (priced) {
      EXPECT_LT(zipped->body.size(), plain->body.size() / 4);
    }
  }
}

TEST_F(ServeApi, ListsHealthReturnCodesTablesAndThePage) {
  auto c = client();
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health) << "no answer; the server's log:\n" << server_->log();
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, R"({"status":"ok"})");
  auto ready = c.Get("/readyz");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  EXPECT_EQ(ready->body, R"({"status":"ready"})");

  auto codes = c.Get("/v1/return-codes");
  ASSERT_TRUE(codes);
  const json list = json::parse(codes->body)["return_codes"];
  // The one table of return codes, every code with its status and message.
  ASSERT_EQ(list.size(), return_codes().size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ReturnCode& code = return_codes()[i];
    EXPECT_EQ(list[i], (json{{"code", code.code},
                             {"status", pricing_status_name(code.status)},
                             {"message", code.message},
                             {"set_when", code.when}}))
        << code.code;
  }
  EXPECT_EQ(list[7]["code"], "07");
  EXPECT_EQ(list[7]["status"], "priced");

  auto tables = c.Get("/v1/tables");
  ASSERT_TRUE(tables);
  const json loaded = json::parse(tables->body)["tables"];
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0]["label"], "CBSA File");
  EXPECT_EQ(loaded[0]["entries"], lines_of(read_file(kData + "/CBSAX.txt")).size());
  EXPECT_EQ(loaded[2]["entries"], lines_of(read_file(kData + "/REV.txt")).size());
  EXPECT_EQ(loaded[2]["earliest_effective_date"], "20160101");
  EXPECT_EQ(loaded[2]["latest_effective_date"], "20170101");

  auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<form id=\"claim\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  auto script = c.Get("/desk.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // No file beyond the page's own is reachable.
  for (const char* path : {"/../CBSAX.txt", "/CBSAX.txt", "/web/desk.js", "/%2e%2e/HRG.txt"}) {
    auto other = c.Get(path);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404) << path;
  }
  // Without --cors-origin no browser of another origin is let in.
  EXPECT_FALSE(health->has_header("Access-Control-Allow-Origin"));
}

TEST_F(ServeApi, PricesEveryFormAsBatchWritesIt) {
  auto c = client();
  const std::vector<std::string> jsonl = lines_of(batch_output(kExamples, "jsonl"));
  const std::vector<json> claims = example_objects();
  ASSERT_EQ(claims.size(), jsonl.size());

  // One object: the batch line without its line end, trace included.
  auto one = post(c, claims[0].dump(), "application/json");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 200) << one->body;
  EXPECT_EQ(one->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(one->body, jsonl[0]);
  const json priced = json::parse(one->body);
  EXPECT_EQ(priced["wk_return_message"], "FINAL PAYMENT WHERE NO OUTLIER APPLIES.");
  EXPECT_EQ(priced["hha_rtc"], "00");
  EXPECT_EQ(priced["trace"]["entries"][0]["payment"].dump(), "1413.26");

  // An array, in its order, here the examples backwards.
  json backwards = json::array();
  std::string expected = "[";
  for (std::size_t i = claims.size(); i-- > 0;) {
    backwards.push_back(claims[i]);
    expected += jsonl[i] + (i > 0 ? "," : "]");
  }
  auto array = post(c, backwards.dump(), "application/json; charset=utf-8");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->body, expected);
  auto empty = post(c, "[]", "application/json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body, "[]");

  auto csv = post(c, read_file(kExamples), "text/csv");
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv");
  EXPECT_EQ(csv->body, batch_output(kExamples, "csv"));

  // The same habits as a claim file: a byte-order mark, names in capitals, CR LF line ends.
  std::string habits = "\xEF\xBB\xBF";
  for (const std::string& line : lines_of(read_file(kExamples))) habits += line + "\r\n\r\n";
  std::transform(habits.begin(), habits.begin() + static_cast<std::ptrdiff_t>(habits.find('\r')),
                 habits.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  TempFolder folder;
  auto habit_csv = post(c, habits, "text/csv");
  ASSERT_TRUE(habit_csv);
  EXPECT_EQ(habit_csv->status, 200) << habit_csv->body;
  EXPECT_EQ(habit_csv->body, batch_output(folder.write("habits.csv", habits), "csv"));

  std::string lines;
  for (const json& claim : claims) lines += claim.dump() + "\n\n";
  auto ndjson = post(c, lines, "application/x-ndjson");
  ASSERT_TRUE(ndjson);
  EXPECT_EQ(ndjson->get_header_value("Content-Type"), "application/x-ndjson");
  EXPECT_EQ(ndjson->body, batch_output(kExamples, "jsonl"));

  // Numbers are read in the forms a CSV cell takes.
  json numbers = claims[0];
  numbers["hha_revenue_qty_cov_visits_1"] = 3;
  numbers["hha_hrg_no_of_days_1"] = 60;
  auto typed = post(c, numbers.dump(), "application/json");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->body, jsonl[0]);
  // A return code given as a count, or as its text with or without the leading zero, is the
  // same code (pricing sets it again).
  for (const json& code : {json(7), json("7"), json("07")}) {
    numbers["hha_rtc"] = code;
    auto with_code = post(c, numbers.dump(), "application/json");
    ASSERT_TRUE(with_code);
    EXPECT_EQ(with_code->body, jsonl[0]) << code;
  }
}

// Records with every byte class in every field, written by batch as JSON Lines and CSV and
// sent to the service, are read back byte for byte: the service's answer is what batch
// pricing writes for the records themselves.
// The service's JSON answers add the problems of a claim's typed fields as the last member
// of its object; without it each line is the line batch writes.
std::string without_field_problems(const std::string& answer) {
  std::string out;
  for (const std::string& line : lines_of(answer)) {
    const std::size_t at = line.rfind(",\"problems\":[");
    out += (at == std::string::npos ? line : line.substr(0, at) + "}") + "\n";
  }
  return out;
}

TEST_F(ServeApi, HostileRecordsComeBackByteForByteThroughJsonLinesAndCsv) {
  const std::vector<ClaimRecord> claims = testing::hostile_claims();
  TempFolder folder;
  auto c = client();
  // In requests of a few hundred claims, below the test server's body limit.
  for (std::size_t first = 0; first < claims.size(); first += 200) {
    std::string records;
    for (std::size_t i = first; i < std::min(claims.size(), first + 200); ++i)
      records += testing::record_line(claims[i]);
    const std::string file = folder.write("hostile.dat", records);
    for (const auto& [to, type] :
         {std::pair<std::string, const char*>{"jsonl", "application/x-ndjson"},
          {"csv", "text/csv"}}) {
      auto res = post(c, program_output("convert --to " + to, file), type);
      ASSERT_TRUE(res) << to;
      ASSERT_EQ(res->status, 200) << to << ": " << res->body;
      EXPECT_TRUE(without_field_problems(res->body) == program_output("price --to " + to, file))
          << to << " " << first;
    }
  }
  // A claim id whose own text is raw:\x41 goes out and comes back as that text; the raw form
  // itself is the byte it names.
  json claim = example_objects()[0];
  claim["hha_claim_id"] = R"(raw:raw:\\x41)";
  auto text = post(c, claim.dump(), "application/json");
  ASSERT_TRUE(text);
  EXPECT_EQ(json::parse(text->body)["hha_claim_id"], R"(raw:raw:\\x41)") << text->body;
  claim["hha_claim_id"] = R"(raw:\x41)";
  auto byte = post(c, claim.dump(), "application/json");
  ASSERT_TRUE(byte);
  EXPECT_EQ(json::parse(byte->body)["hha_claim_id"], "A") << byte->body;
}

TEST_F(ServeApi, AnAnswerNamesEveryProblemOfTheTypedFieldsWithItsLabel) {
  json claim = example_objects()[0];
  claim["hha_serv_from_date"] = "20170399";
  claim["hha_init_pay_indicator"] = "A";
  claim["hha_cbsa"] = "1018";
  auto c = client();
  auto res = post(c, claim.dump(), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const json answer = json::parse(res->body);
  EXPECT_EQ(answer["hha_rtc"], "30");  // the checks change no return code
  EXPECT_EQ(answer["problems"], json::parse(R"([
      {"field":"hha_serv_from_date","label":"From date",
       "message":"From date 20170399 is not a calendar date"},
      {"field":"hha_cbsa","label":"CBSA code",
       "message":"CBSA code 1018 is not 5 characters: return code 30"},
      {"field":"hha_init_pay_indicator","label":"Initial payment indicator",
       "message":"Initial payment indicator A is not 0, 1, 2 or 3"}])"));
  // A claim without a problem has no member.
  auto clean = post(c, example_objects()[0].dump(), "application/json");
  ASSERT_TRUE(clean);
  EXPECT_FALSE(json::parse(clean->body).contains("problems")) << clean->body;
}

TEST_F(ServeApi, LargeBodyPricedInItsOrder) {
  // Enough claims that helper threads share the pricing.
  const std::vector<std::string> lines = lines_of(read_file(kExamples));
  std::string body = lines[0] + "\n";
  for (int i = 0; i < 4000; ++i) body += lines[1 + i % (lines.size() - 1)] + "\n";
  TempFolder folder;
  const std::string file = folder.write("many.csv", body);
  auto c = client();
  auto csv = post(c, body, "text/csv");
  ASSERT_TRUE(csv);
  ASSERT_EQ(csv->status, 200) << csv->body;
  EXPECT_TRUE(csv->body == batch_output(file, "csv"));

  // Threads that share one reader of the body (JSON Lines is not cut) keep its order too.
  const std::vector<json> claims = example_objects();
  std::string json_lines;
  for (int i = 0; i < 1000; ++i) json_lines += claims[i % claims.size()].dump() + "\n";
  auto ndjson = post(c, json_lines, "application/x-ndjson");
  ASSERT_TRUE(ndjson);
  ASSERT_EQ(ndjson->status, 200) << ndjson->body.substr(0, 300);
  EXPECT_TRUE(ndjson->body == batch_output(file, "jsonl").substr(0, ndjson->body.size()));
  EXPECT_EQ(lines_of(ndjson->body).size(), 1000u);
  EXPECT_GT(json_lines.size(), std::size_t{256} << 10) << "large enough for helper threads";

  // Blank lines and a header, large enough to be cut: no part holds a claim (this crashed the
  // service).
  const std::string header_only = std::string(std::size_t{300} << 10, '\n') + lines[0] + "\n";
  auto no_claims = post(c, header_only, "text/csv");
  ASSERT_TRUE(no_claims);
  EXPECT_EQ(no_claims->status, 200);
  EXPECT_EQ(no_claims->body, batch_output(folder.write("none.csv", header_only), "csv"));

  // A bad claim deep in a body that is cut is named by its place in the whole body.
  std::string bad = body;
  std::size_t at = 0;
  for (int line = 1; line < 3500; ++line) at = bad.find('\n', at) + 1;
  bad.insert(at, lines[1].substr(0, lines[1].find(',')) + ",x1\n\n");
  auto refused = post(c, bad, "text/csv");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("claim 3499 (line 3500): 2 values"), std::string::npos)
      << refused->body;
}

TEST_F(ServeApi, RefusedRequestsSayWhyAndWhichField) {
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    int status;
    json field;
    const char* error_part;
  };
  const std::vector<Case> cases = {
      {"malformed JSON", "{\"hha_tob\": ", "application/json", 400, nullptr, "not valid JSON"},
      {"not an object", "\"329\"", "application/json", 400, nullptr, "send one claim object"},
      {"unknown field", R"({"hha_tob":"329","hha_colour":"red"})", "application/json", 400,
       "hha_colour", "not a field of the claim record"},
      {"value too wide", R"({"hha_tob":"3290"})", "application/json", 400, "hha_tob",
       "the field holds 3"},
      {"not a number", R"({"hha_revenue_qty_cov_visits_2":"7a"})", "application/json", 400,
       "hha_revenue_qty_cov_visits_2", "is not a number"},
      {"negative number", R"({"hha_hrg_no_of_days_1":-5})", "application/json", 400,
       "hha_hrg_no_of_days_1", "is not a number"},
      {"value of another type", R"({"hha_tob":true})", "application/json", 400, "hha_tob",
       "give a string or a number"},
      {"second claim of an array", R"([{"hha_tob":"329"},{"hha_cbsa":"1234567"}])",
       "application/json", 400, "hha_cbsa", "claim 2 (line 1), field hha_cbsa: "},
      {"a claim of an array on a later line",
       "[{\"hha_tob\":\"329\"},\n\n {\"hha_cbsa\":\"1234567\"}]", "application/json", 400,
       "hha_cbsa", "claim 2 (line 3), field hha_cbsa: "},
      {"nested too deep", "[[[[[[1]]]]]]", "application/json", 400, nullptr, "nest deeper"},
      // A number beyond what the reader holds was the server's own failure (500).
      {"a number too large for any field", R"({"hha_tob":"329","hha_hrg_no_of_days_1":1e400})",
       "application/json", 400, "hha_hrg_no_of_days_1", "\"1e400\" is not a number"},
      {"a number too large on a JSON line", "{\"hha_tob\":\"329\"}\n{\"hha_cbsa\":-1e999}\n",
       "application/x-ndjson", 400, "hha_cbsa", "claim 2 (line 2)"},
      // The reader of JSON keeps a name's last value; a claim file refuses a column twice.
      {"a field twice", R"({"hha_tob":"329","hha_tob":"327"})", "application/json", 400, "hha_tob",
       "\"hha_tob\" is named twice"},
      {"a field twice in the second claim",
       R"([{"hha_tob":"329"},{"hha_cbsa":"1","hha_cbsa":"2"}])", "application/json", 400,
       "hha_cbsa", "\"hha_cbsa\" is named twice"},
      {"a field twice on a JSON line",
       "{\"hha_tob\":\"329\"}\n{\"hha_tob\":\"3\",\"hha_tob\":\"3\"}\n", "application/x-ndjson",
       400, "hha_tob", "claim 2 (line 2)"},
      // Messages that quote the caller's bytes once failed as the server's own error (500).
      {"JSON that is not UTF-8", "{\"hha_tob\":\"\xFF\"}", "application/json", 400, nullptr,
       "not valid JSON"},
      // A claim field holds bytes: a character outside ASCII is refused, not taken as its
      // UTF-8 bytes (which came back as two other characters).
      {"a character outside ASCII", R"({"hha_claim_id":"AB\u00e9"})", "application/json", 400,
       "hha_claim_id", "outside ASCII"},
      {"a character outside ASCII on a JSON line",
       "{\"hha_tob\":\"329\"}\n{\"hha_cbsa\":\"\xC3\xA9\"}\n", "application/x-ndjson", 400,
       "hha_cbsa", "claim 2 (line 2), field hha_cbsa: the value holds a character outside ASCII"},
      {"a CSV column name that is not UTF-8", "hha_\xFF\n1\n", "text/csv", 400, "hha_\xEF\xBF\xBD",
       "the header row"},
      {"CSV header", "hha_tob,hha_nothing\n329,1\n", "text/csv", 400, "hha_nothing",
       "the header row"},
      {"CSV row", "hha_tob,hha_hrg_no_of_days_1\n329,60\n329,6x\n", "text/csv", 400,
       "hha_hrg_no_of_days_1", "claim 2 (line 3)"},
      {"CSV row too short", "hha_tob,hha_cbsa\n329\n", "text/csv", 400, nullptr, "1 values"},
      {"JSON line", "{\"hha_tob\":\"329\"}\n{oops}\n", "application/x-ndjson", 400, nullptr,
       "claim 2 (line 2)"},
      {"other content type", "hha_tob=329", "application/x-www-form-urlencoded", 415, nullptr,
       "application/json"},
      {"body above the limit", std::string(1048577, ' '), "application/json", 413, nullptr,
       "QUORVELIN_BODY_LIMIT"},
      // Once priced 250,000 claims into an answer of 743 MB before it was refused.
      {"250,001 claims", repeated("{},", 250000, "[", "{}]"), "application/json", 413, nullptr,
       "more than 100000 claims (QUORVELIN_MAX_CLAIMS)"},
      {"100,001 JSON lines", repeated("{}\n", 100001), "application/x-ndjson", 413, nullptr,
       "more than 100000 claims"},
      {"100,001 CSV rows", repeated("329\n", 100001, "hha_tob\n"), "text/csv", 413, nullptr,
       "more than 100000 claims"},
  };
  auto c = client();
  for (const Case& test : cases) {
    auto res = post(c, test.body, test.type);
    ASSERT_TRUE(res) << test.what;
    EXPECT_EQ(res->status, test.status) << test.what << ": " << res->body;
    const json answer = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << test.what << ": " << res->body;
    EXPECT_EQ(answer["field"], test.field) << test.what << ": " << res->body;
    EXPECT_NE(answer["error"].get<std::string>().find(test.error_part), std::string::npos)
        << test.what << ": " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << test.what;
  }

  struct Route {
    const char* method;
    const char* path;
    int status;
    const char* allow;
  };
  for (const Route& r : std::vector<Route>{{"GET", "/v1/nothing", 404, ""},
                                           {"GET", "/v1/price", 405, "POST, OPTIONS"},
                                           {"DELETE", "/v1/price", 405, "POST, OPTIONS"},
                                           {"POST", "/healthz", 405, "GET, HEAD, OPTIONS"},
                                           {"PUT", "/", 405, "GET, HEAD, OPTIONS"}}) {
    auto res =
        c.send(r.method, r.path, std::string(r.method) != "GET" ? "{}" : "", "application/json");
    ASSERT_TRUE(res) << r.method << " " << r.path;
    EXPECT_EQ(res->status, r.status) << r.method << " " << r.path;
    EXPECT_EQ(res->get_header_value("Allow"), r.allow) << r.method << " " << r.path;
    EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("error")) << res->body;
  }
  // The connection is still sound after every refusal.
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

TEST_F(ServeApi, OlderPeriodClaimWithoutItsCalculatorIsNotShownAsPaid) {
  json claim = example_objects()[0];
  claim["hha_serv_from_date"] = "20160301";
  claim["hha_serv_thru_date"] = "20160429";
  claim["hha_admit_date"] = "20160301";
  auto c = client();
  auto res = post(c, claim.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const json priced = json::parse(res->body);
  EXPECT_EQ(priced["wk_return_message"].get<std::string>().rfind("The calculator HHCAL", 0), 0u)
      << priced["wk_return_message"];
  EXPECT_EQ(priced["trace"], nullptr);
  EXPECT_EQ(priced["pricing_status"], "not_priced");
}

TEST_F(ServeApi, LogsCallerBytesAndRequestIdOfEachRequest) {
  auto c = client();
  auto given = c.Get("/healthz?line=check", {{"X-Request-Id", "batch-7.a_B"}});
  ASSERT_TRUE(given);
  EXPECT_EQ(given->get_header_value("X-Request-Id"), "batch-7.a_B");
  std::smatch m;
  const std::string log = server_->wait_for("id=batch-7.a_B\n");
  ASSERT_TRUE(std::regex_search(
      log, m,
      std::regex(
          R"(\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z 127\.0\.0\.1:\d+ GET /healthz 200 (\d+)B \d+us id=batch-7\.a_B\n)")))
      << log;
  EXPECT_GT(std::stoul(m[1]), given->body.size()) << "the head is counted too";
  // An id that does not fit is replaced by one made here, and that one is echoed.
  for (const std::string& bad : {std::string("two words"), std::string(129, 'a'), std::string()}) {
    auto made = c.Get("/healthz", {{"X-Request-Id", bad}});
    ASSERT_TRUE(made);
    const std::string id = made->get_header_value("X-Request-Id");
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9._-]{1,128}"))) << id;
    EXPECT_NE(id, bad);
  }
  // A request line that cannot be read still logs its fields apart.
  testing::HttpConnection raw(server_->port());
  ASSERT_TRUE(raw.send("\r\n\r\n"));
  EXPECT_TRUE(std::regex_search(server_->wait_for(":[0-9]+ - - 400 "),
                                std::regex(R"(Z 127\.0\.0\.1:\d+ - - 400 \d+B \d+us id=\S+\n)")))
      << server_->log();
}

// A copy of the default reference files that a test may change.
struct ReferenceCopy {
  TempFolder folder;
  std::map<std::string, std::string> env;
  ReferenceCopy() {
    for (const char* f : {"CBSAX.txt", "HRG.txt", "REV.txt"})
      folder.write(f, read_file(kData + "/" + f));
    env = {{"CBSAXFILE", folder.file("CBSAX.txt")},
           {"HRGFILE", folder.file("HRG.txt")},
           {"REVFILE", folder.file("REV.txt")}};
  }
};

std::string total_of(HttpClient& c, const json& claim) {
  auto res = c.Post("/v1/price", claim.dump(), "application/json");
  if (!res) return "no answer";
  return json::parse(res->body)["hha_total_payment"].dump();
}

// The rates file is part of a reload, as the reference files are: new ones price the next claim,
// a refused one leaves what was loaded before.
TEST(ServeRun, HangUpReloadsTablesAndKeepsThemWhenTheNewFilesFail) {
  ReferenceCopy reference;
  const std::string shipped_rates = read_file(kData + "/rates-2017.txt");
  reference.env["QUORVELIN_RATES"] = reference.folder.write("rates.txt", shipped_rates);
  ServerProcess server({}, reference.env);
  ASSERT_GT(server.port(), 0) << server.log();
  HttpClient c("127.0.0.1", server.port());
  const json claim = example_objects()[0];
  const std::string before = total_of(c, claim);
  ASSERT_EQ(before,
            json::parse(lines_of(batch_output(kExamples, "jsonl"))[0])["hha_total_payment"].dump());

  // A new wage index for the claim's area in 2017.
  std::string cbsa = read_file(kData + "/CBSAX.txt");
  cbsa.replace(cbsa.find("10180 20170101 008100"), 21, "10180 20170101 009000");
  reference.folder.write("CBSAX.txt", cbsa);
  server.signal(SIGHUP);
  server.wait_for("reference files reloaded");
  const std::string new_index = total_of(c, claim);
  EXPECT_NE(new_index, before);

  // Higher episode rates, then a rates file that gives a rate twice.
  std::string raised = shipped_rates;
  for (const char* rate : {"2989.97", "3079.67", "2931.63", "3019.58"})
    raised.replace(raised.find(rate), 7, "4000.00");
  reference.folder.write("rates.txt", raised);
  server.signal(SIGHUP);
  server.wait_for("reference files reloaded\n(.|\n)*reference files reloaded");
  const std::string changed = total_of(c, claim);
  EXPECT_NE(changed, new_index);
  reference.folder.write("rates.txt", raised + "labor_share = 0.5\n");
  server.signal(SIGHUP);
  const std::string refused = server.wait_for("still pricing with the tables loaded before");
  EXPECT_NE(refused.find("reload failed: rates file " + reference.folder.file("rates.txt") +
                         ", line 57: labor_share is given again; line 20"),
            std::string::npos)
      << refused;
  EXPECT_EQ(total_of(c, claim), changed);
  reference.folder.write("rates.txt", raised);

  // A file that cannot be read: the tables loaded before stay.
  std::filesystem::remove(reference.folder.file("HRG.txt"));
  server.signal(SIGHUP);
  const std::string log = server.wait_for(
      "still pricing with the tables loaded before(.|\n)*still pricing with the tables loaded "
      "before");
  EXPECT_NE(log.find("reload failed: HRG File " + reference.folder.file("HRG.txt") + ": status 35"),
            std::string::npos)
      << log;
  EXPECT_EQ(total_of(c, claim), changed);

  // A wage-index file that opens but gives no entry (empty, or lines that are no records): the
  // reload is refused, not taken for tables that answer every claim "INVALID MSA CODE .".
  reference.folder.write("HRG.txt", read_file(kData + "/HRG.txt"));
  int refusals = 2;  // the refused rates file and the missing HRG file
  for (const auto& [content, reason] : std::vector<std::pair<std::string, std::string>>{
           {"", "the file is empty"},
           {"garbage\n\x01\x02\n", "none of its 2 records has an effective date"}}) {
    reference.folder.write("CBSAX.txt", content);
    const std::size_t seen = server.log().size();
    server.signal(SIGHUP);
    ++refusals;
    server.wait_for("(still pricing with the tables loaded before[\\s\\S]*){" +
                    std::to_string(refusals) + "}");
    const std::string note = server.log().substr(seen);
    EXPECT_NE(note.find("reload failed: CBSA File " + reference.folder.file("CBSAX.txt") +
                        ": no entries loaded: " + reason),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("still pricing with the tables loaded before"), std::string::npos) << note;
    EXPECT_EQ(total_of(c, claim), changed);
    auto ready = c.Get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 200);
  }
}

TEST(ServeRun, ClaimLimitsComeFromTheSettings) {
  for (const auto& [most, in_flight, fault] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"ten", "",
            "QUORVELIN_MAX_CLAIMS must be a number of claims, such as 100000, not \"ten\""},
           {"0", "", "QUORVELIN_MAX_CLAIMS must be a number of claims"},
           {"", "-5", "QUORVELIN_MAX_INFLIGHT_CLAIMS must be a number of claims"},
           {"300000", "",
            "QUORVELIN_MAX_INFLIGHT_CLAIMS (200000) must be at least "
            "QUORVELIN_MAX_CLAIMS (300000)"}}) {
    ServerProcess refused(
        {}, {{"QUORVELIN_MAX_CLAIMS", most}, {"QUORVELIN_MAX_INFLIGHT_CLAIMS", in_flight}});
    EXPECT_EQ(refused.wait_exit(), 2) << fault;
    EXPECT_NE(refused.log().find(fault), std::string::npos) << refused.log();
  }
  ServerProcess server({}, {{"QUORVELIN_MAX_CLAIMS", "10"}});
  ASSERT_GT(server.port(), 0) << server.log();
  HttpClient c("127.0.0.1", server.port());
  auto ten = post(c, repeated("{},", 9, "[", "{}]"), "application/json");
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->status, 200);
  auto eleven = post(c, repeated("{},", 10, "[", "{}]"), "application/json");
  ASSERT_TRUE(eleven);
  EXPECT_EQ(eleven->status, 413);
  EXPECT_NE(eleven->body.find("more than 10 claims"), std::string::npos) << eleven->body;
}

// The resident memory of a process, in MiB.
long resident_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// Before the mend the memory of large requests stayed with the threads that served them:
// 230 MiB more after this burst, for good.
TEST(ServeRun, MemoryGoesBackAfterABurstOfLargeRequests) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator keeps freed memory by design";
#endif
  ServerProcess server;
  ASSERT_GT(server.port(), 0) << server.log();
  const json claim = example_objects()[0];
  HttpClient warm("127.0.0.1", server.port());
  ASSERT_TRUE(warm.Post("/v1/price", claim.dump(), "application/json"));
  const long before = resident_mib(server.pid());
  const std::string body = json(std::vector<json>(1000, claim)).dump();
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int t = 0; t < 8; ++t)
    callers.emplace_back([&] {
      HttpClient c("127.0.0.1", server.port());
      for (int i = 0; i < 5; ++i)
        if (auto res = c.Post("/v1/price", body, "application/json"); res && res->status == 200)
          ++answered;
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(answered, 40);
  long after = resident_mib(server.pid());
  for (int i = 0; i < 100 && after > before + 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = resident_mib(server.pid());
  }
  EXPECT_LE(after, before + 50) << "MiB before the burst: " << before;
}

// A start whose wage-index file gives no entry stops with 2, unless told to start all the
// same: then /readyz says why it is not ready until a reload loads every table.
TEST(ServeRun, StartWithAnEmptyTableExitsTwoOrStartsNotReady) {
  ReferenceCopy reference;
  reference.folder.write("CBSAX.txt", "");
  ServerProcess refused({}, reference.env);
  EXPECT_EQ(refused.wait_exit(), 2);
  EXPECT_NE(refused.log().find("no entries loaded: the file is empty"), std::string::npos)
      << refused.log();
  EXPECT_NE(refused.log().find("--allow-empty-tables"), std::string::npos) << refused.log();

  std::filesystem::remove(reference.folder.file("HRG.txt"));
  ServerProcess server({"--allow-empty-tables"}, reference.env);
  ASSERT_GT(server.port(), 0) << server.log();
  HttpClient c("127.0.0.1", server.port());
  auto ready = c.Get("/readyz");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 503);
  const json why = json::parse(ready->body);
  EXPECT_EQ(why["status"], "not ready");
  const std::string reason = why["reason"];
  EXPECT_NE(reason.find("CBSA File " + reference.folder.file("CBSAX.txt") + ": no entries"),
            std::string::npos)
      << reason;
  EXPECT_NE(reason.find("HRG File " + reference.folder.file("HRG.txt") + ": status 35"),
            std::string::npos)
      << reason;
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // Claims are still answered, by the tables as they are.
  auto priced = c.Post("/v1/price", example_objects()[0].dump(), "application/json");
  ASSERT_TRUE(priced);
  EXPECT_EQ(priced->status, 200);

  for (const char* f : {"CBSAX.txt", "HRG.txt"})
    reference.folder.write(f, read_file(kData + "/" + f));
  server.signal(SIGHUP);
  server.wait_for("reference files reloaded");
  ready = c.Get("/readyz");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200) << ready->body;
}

// A refused rates file at start stops the start.
TEST(ServeRun, ARefusedRatesFileStopsTheStart) {
  ReferenceCopy reference;
  const std::string rates = reference.folder.write("rates.txt", "labor_share = 0.78535\n");
  ServerProcess server({"--rates", rates}, reference.env);
  EXPECT_EQ(server.wait_exit(), 2);
  EXPECT_NE(server.log().find("rates file " + rates + ": no line gives"), std::string::npos)
      << server.log();
}

// The second request on a kept-alive connection is sent in two parts, with the signal between
// them: it is in flight. The first request makes sure the server has taken the connection in,
// however slowly its threads start.
TEST(ServeRun, TerminateFinishesTheRequestInFlightAndExitsZero) {
  ServerProcess server;
  ASSERT_GT(server.port(), 0) << server.log();
  const std::string body = example_objects()[0].dump();
  const std::string head =
      "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
      "application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  const std::string priced_line = lines_of(batch_output(kExamples, "jsonl"))[0];
  testing::HttpConnection connection(server.port());
  ASSERT_TRUE(connection.send(head + body));
  const auto before = connection.read_answer();
  ASSERT_TRUE(before) << server.log();
  ASSERT_EQ(before->body, priced_line);

  ASSERT_TRUE(connection.send(head + body.substr(0, 40)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(server.wait_exit(0).has_value()) << "stopped before its request was answered";
  // No new caller is taken in.
  HttpClient late("127.0.0.1", server.port());
  EXPECT_FALSE(late.Get("/healthz"));

  ASSERT_TRUE(connection.send(body.substr(40)));
  const auto answer = connection.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, priced_line);
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
}

TEST(ServeRun, SlowCallerIsLetGo) {
  ServerProcess server({}, {{"QUORVELIN_HEADER_TIMEOUT", "2"}});
  ASSERT_GT(server.port(), 0) << server.log();
  testing::HttpConnection connection(server.port());
  ASSERT_TRUE(connection.send("POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  // Nothing more is sent: after the header's deadline (2 s here) the connection is closed.
  EXPECT_TRUE(connection.closed_within(15)) << "the connection was held";
  HttpClient c("127.0.0.1", server.port());
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

TEST(ServeRun, RemoteListeningSpeaksOnlyTlsAndNeedsTheTokenOnEveryRequest) {
  TempFolder folder;
  testing::TlsFiles tls;
  ASSERT_TRUE(tls.made) << "the openssl command could not make a certificate";
  const std::string token = "s3cret-token-0123456789-abcdefghij";
  const std::string token_file = folder.write("token", token + "\n");
  ::chmod(token_file.c_str(), 0600);
  const std::string loose_file = folder.write("loose-token", token + "\n");
  ::chmod(loose_file.c_str(), 0644);
  const std::vector<std::string> with_tls = {"--allow-remote", "--tls-cert", tls.cert, "--tls-key",
                                             tls.key};
  struct Refusal {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string says;
  };
  const std::vector<Refusal> refusals = {
      {"beyond loopback without --allow-remote", {"--listen", "0.0.0.0:0"}, {}, "--allow-remote"},
      {"remote without TLS",
       {"--allow-remote"},
       {{"QUORVELIN_TOKEN_FILE", token_file}},
       "--tls-cert"},
      {"a certificate without its key",
       {"--allow-remote", "--tls-cert", tls.cert},
       {{"QUORVELIN_TOKEN_FILE", token_file}},
       "only the certificate"},
      {"a key that is not one",
       {"--allow-remote", "--tls-cert", tls.cert, "--tls-key", tls.cert},
       {{"QUORVELIN_TOKEN_FILE", token_file}},
       tls.cert},
      {"remote without a token", with_tls, {{"QUORVELIN_TOKEN_FILE", ""}}, "QUORVELIN_TOKEN_FILE"},
      {"a token file others may read",
       with_tls,
       {{"QUORVELIN_TOKEN_FILE", loose_file}},
       loose_file + ": it is readable by others"},
  };
  for (const Refusal& r : refusals) {
    ServerProcess refused(r.args, r.env);
    EXPECT_EQ(refused.wait_exit(), 2) << r.what;
    EXPECT_NE(refused.log().find(r.says), std::string::npos) << r.what << ": " << refused.log();
  }

  // The TLS files may come from the credentials folder the service manager hands over.
  TempFolder credentials;
  credentials.write("tls-cert", testing::file_content(tls.cert));
  credentials.write("tls-key", testing::file_content(tls.key));
  ::chmod(credentials.file("tls-key").c_str(), 0600);
  ServerProcess server(
      {"--allow-remote", "--cors-origin", "https://claims.example"},
      {{"QUORVELIN_TOKEN_FILE", token_file}, {"CREDENTIALS_DIRECTORY", credentials.file("")}});
  ASSERT_GT(server.port(), 0) << server.log();
  EXPECT_NE(server.log().find("listening on https://"), std::string::npos);
  // Plain HTTP gets no answer.
  HttpClient plain("127.0.0.1", server.port());
  EXPECT_FALSE(plain.Get("/healthz"));
  HttpClient c("127.0.0.1", server.port(), true);
  struct Case {
    std::string authorization;
    int status;
  };
  for (const Case& t : std::vector<Case>{{"", 401},
                                         {"Bearer wrong", 401},
                                         {"Bearer " + token.substr(0, token.size() - 1), 401},
                                         {"Bearer " + token + "0", 401},
                                         {"Basic " + token, 401},
                                         {"Bearer " + token, 200}}) {
    testing::Headers headers;
    if (!t.authorization.empty()) headers.emplace_back("Authorization", t.authorization);
    auto res = c.Get("/healthz", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, t.status) << t.authorization;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "https://claims.example");
  }
  // The desk page's own files are served without it, so that the page can ask for it.
  for (const char* path : {"/", "/desk.js", "/desk.css"}) {
    auto file = c.Get(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200) << path;
  }
  auto unknown = c.Get("/no-such-file");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 401);
  // A browser's preflight carries no credentials.
  auto preflight = c.Options("/v1/price");
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "POST, OPTIONS");
  // A caller without the token is refused once its header is in, before it sends the body it
  // announced; before the mend its body was read (up to the body limit) first.
  testing::HttpConnection early(server.port(), true);
  ASSERT_TRUE(early.open());
  ASSERT_TRUE(
      early.send("POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/json\r\nContent-Length: 1000000\r\n\r\n[{}"));
  const auto before_body = early.read_answer(5);
  ASSERT_TRUE(before_body) << "no answer before the body";
  EXPECT_EQ(before_body->status, 401);
  EXPECT_EQ(server.log().find(token), std::string::npos) << "the token is never logged";
}

TEST(ServeRun, StartStopsWithBatchMessagesWhenATableDoesNotLoad) {
  ServerProcess server({}, {{"CBSAXFILE", "/nonexistent/CBSAX.txt"}});
  EXPECT_EQ(server.wait_exit(), 2);
  const std::string log = server.log();
  EXPECT_NE(log.find("quorvelin serve: CBSA File /nonexistent/CBSAX.txt: status 35: "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("listening"), std::string::npos);
}

}  // namespace
}  // namespace quorvelin
