// The service as a caller sees it: the built program started on a free loopback port.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "records/hostile_claims.hpp"
#include "serve/server_process.hpp"
#include "tables/scoped_env.hpp"
#include "tables/sha256sum.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;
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

httplib::Result post(httplib::Client& client, const std::string& body, const char* type,
                     const std::string& path = "/v1/price") {
  return client.Post(path.c_str(), body, type);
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
  httplib::Client client() { return httplib::Client("127.0.0.1", server_->port()); }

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
  const std::string named = "sha256=" + testing::digest_of_digests(digests);
  EXPECT_EQ(listing["tables_sha256"], named.substr(7));
  EXPECT_EQ(tables->get_header_value("X-Quorvelin-Tables"), named);
  for (const auto& answer : {c.Get("/healthz"), c.Get("/no-such-path"),
                             post(c, "{}", "application/json"), post(c, "x", "text/plain")}) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("X-Quorvelin-Tables"), named) << answer->status;
  }
}

TEST_F(ServeApi, ListsHealthReturnCodesTablesAndThePage) {
  auto c = client();
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, R"({"status":"ok"})");
  auto ready = c.Get("/readyz");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  EXPECT_EQ(ready->body, R"({"status":"ready"})");

  auto codes = c.Get("/v1/return-codes");
  ASSERT_TRUE(codes);
  const json list = json::parse(codes->body)["return_codes"];
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0],
            (json{{"code", "00"}, {"message", "FINAL PAYMENT WHERE NO OUTLIER APPLIES."}}));
  EXPECT_EQ(list[14], (json{{"code", "30"}, {"message", "INVALID MSA CODE ."}}));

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
      EXPECT_TRUE(res->body == program_output("price --to " + to, file)) << to << " " << first;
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
       "application/json", 400, "hha_cbsa", "claim 2: "},
      {"nested too deep", "[[[[[[1]]]]]]", "application/json", 400, nullptr, "nest deeper"},
      // The reader of JSON keeps a name's last value; a claim file refuses a column twice.
      {"a field twice", R"({"hha_tob":"329","hha_tob":"327"})", "application/json", 400, "hha_tob",
       "gives hha_tob twice"},
      {"a field twice in the second claim",
       R"([{"hha_tob":"329"},{"hha_cbsa":"1","hha_cbsa":"2"}])", "application/json", 400,
       "hha_cbsa", "gives hha_cbsa twice"},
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
       "hha_cbsa", "claim 2 (line 2): the value of hha_cbsa holds a"},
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
    httplib::Request req;
    req.method = r.method;
    req.path = r.path;
    if (std::string(r.method) != "GET") req.body = "{}";
    req.set_header("Content-Type", "application/json");
    auto res = c.send(req);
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

int connect_to(int port);

TEST_F(ServeApi, LogsOneLinePerRequest) {
  auto c = client();
  ASSERT_TRUE(c.Get("/healthz?line=check"));
  const std::string log = server_->wait_for("GET /healthz 200");
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z GET /healthz 200 \d+us\n)")))
      << log;
  // A request line that cannot be read still logs its fields apart.
  const int fd = connect_to(server_->port());
  ASSERT_GE(fd, 0);
  const std::string garbage = "\r\n\r\n";
  ASSERT_EQ(::send(fd, garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
  EXPECT_TRUE(
      std::regex_search(server_->wait_for("Z - - 400 "), std::regex(R"(Z - - 400 \d+us\n)")));
  ::close(fd);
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

std::string total_of(httplib::Client& c, const json& claim) {
  auto res = c.Post("/v1/price", claim.dump(), "application/json");
  if (!res) return "no answer";
  return json::parse(res->body)["hha_total_payment"].dump();
}

TEST(ServeRun, HangUpReloadsTablesAndKeepsThemWhenTheNewFilesFail) {
  ReferenceCopy reference;
  ServerProcess server({}, reference.env);
  ASSERT_GT(server.port(), 0) << server.log();
  httplib::Client c("127.0.0.1", server.port());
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
  const std::string changed = total_of(c, claim);
  EXPECT_NE(changed, before);

  // A file that cannot be read: the tables loaded before stay.
  std::filesystem::remove(reference.folder.file("HRG.txt"));
  server.signal(SIGHUP);
  const std::string log = server.wait_for("still pricing with the tables loaded before");
  EXPECT_NE(log.find("reload failed: HRG File " + reference.folder.file("HRG.txt") + ": status 35"),
            std::string::npos)
      << log;
  EXPECT_EQ(total_of(c, claim), changed);

  // A wage-index file that opens but gives no entry (empty, or lines that are no records): the
  // reload is refused, not taken for tables that answer every claim "INVALID MSA CODE .".
  reference.folder.write("HRG.txt", read_file(kData + "/HRG.txt"));
  int refusals = 1;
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
           {"ten", "", "QUORVELIN_MAX_CLAIMS must be a number of claims above 0"},
           {"0", "", "QUORVELIN_MAX_CLAIMS must be a number of claims above 0"},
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
  httplib::Client c("127.0.0.1", server.port());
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
  httplib::Client warm("127.0.0.1", server.port());
  ASSERT_TRUE(warm.Post("/v1/price", claim.dump(), "application/json"));
  const long before = resident_mib(server.pid());
  const std::string body = json(std::vector<json>(1000, claim)).dump();
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int t = 0; t < 8; ++t)
    callers.emplace_back([&] {
      httplib::Client c("127.0.0.1", server.port());
      c.set_read_timeout(120);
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
  httplib::Client c("127.0.0.1", server.port());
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

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads one answer to a one-claim request from `fd`.
std::string read_priced_answer(int fd) {
  std::string answer;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.find("\"trace\"") != std::string::npos && answer.back() == '}') break;
  }
  return answer;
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
  const int fd = connect_to(server.port());
  ASSERT_GE(fd, 0);
  const std::string whole = head + body;
  ASSERT_EQ(::send(fd, whole.data(), whole.size(), 0), static_cast<ssize_t>(whole.size()));
  ASSERT_NE(read_priced_answer(fd).find(priced_line), std::string::npos) << server.log();

  const std::string first = head + body.substr(0, 40);
  ASSERT_EQ(::send(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(server.wait_exit(0).has_value()) << "stopped before its request was answered";
  // No new caller is taken in.
  httplib::Client late("127.0.0.1", server.port());
  EXPECT_FALSE(late.Get("/healthz"));

  const std::string rest = body.substr(40);
  ASSERT_EQ(::send(fd, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
  const std::string answer = read_priced_answer(fd);
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer.substr(0, 200);
  EXPECT_NE(answer.find(priced_line), std::string::npos);
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
}

TEST(ServeRun, SlowCallerIsLetGo) {
  ServerProcess server;
  ASSERT_GT(server.port(), 0) << server.log();
  const int fd = connect_to(server.port());
  ASSERT_GE(fd, 0);
  const std::string part = "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  ASSERT_EQ(::send(fd, part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
  // Nothing more is sent: after the read timeout (5 s) the request is refused, after the idle
  // timeout (5 s) the connection is closed.
  timeval wait{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto start = std::chrono::steady_clock::now();
  char buffer[512];
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_LT(waited, std::chrono::seconds(15)) << "the connection was held";
  httplib::Client c("127.0.0.1", server.port());
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

TEST(ServeRun, RemoteListeningNeedsTheTokenOnEveryRequest) {
  TempFolder folder;
  ServerProcess open_to_all({"--listen", "0.0.0.0:0"});
  EXPECT_EQ(open_to_all.wait_exit(), 2);
  EXPECT_NE(open_to_all.log().find("--allow-remote"), std::string::npos) << open_to_all.log();

  ServerProcess without_token({"--allow-remote"}, {{"QUORVELIN_TOKEN_FILE", ""}});
  EXPECT_EQ(without_token.wait_exit(), 2);
  EXPECT_NE(without_token.log().find("QUORVELIN_TOKEN_FILE"), std::string::npos);

  // A token file others may read stops the start, naming the file.
  const std::string token = "s3cret-token-0123456789-abcdefghij";
  const std::string token_file = folder.write("token", token + "\n");
  ::chmod(token_file.c_str(), 0644);
  ServerProcess loose({"--allow-remote"}, {{"QUORVELIN_TOKEN_FILE", token_file}});
  EXPECT_EQ(loose.wait_exit(), 2);
  EXPECT_NE(loose.log().find(token_file + ": it is readable by others"), std::string::npos)
      << loose.log();

  ::chmod(token_file.c_str(), 0600);
  ServerProcess server({"--allow-remote", "--cors-origin", "https://claims.example"},
                       {{"QUORVELIN_TOKEN_FILE", token_file}});
  ASSERT_GT(server.port(), 0) << server.log();
  httplib::Client c("127.0.0.1", server.port());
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
    httplib::Headers headers;
    if (!t.authorization.empty()) headers.emplace("Authorization", t.authorization);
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
