#include "formats/claim_formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "records/claim_builder.hpp"

namespace quorvelin {
namespace {

// What the shipped bash completion offers after `words` and a space.
std::vector<std::string> completion_offers(const std::string& words) {
  const std::string script = ". " + std::string(QUORVELIN_SOURCE_DIR) +
                             "/packaging/quorvelin.bash-completion; COMP_WORDS=(" + words +
                             " \"\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorvelin; "
                             "printf \"%s\\n\" \"${COMPREPLY[@]}\"";
  std::vector<std::string> offers;
  FILE* pipe = popen(("bash -c '" + script + "'").c_str(), "r");
  char line[256];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string offer(line);
    if (!offer.empty() && offer.back() == '\n') offer.pop_back();
    if (!offer.empty()) offers.push_back(offer);
  }
  if (pipe != nullptr) pclose(pipe);
  std::sort(offers.begin(), offers.end());
  return offers;
}

TEST(ClaimFormats, TheCompletionOffersTheFormatsOfTheTable) {
  for (const bool input : {true, false}) {
    std::vector<std::string> formats = claim_file_formats(input);
    std::sort(formats.begin(), formats.end());
    for (const char* command : {"price", "convert"}) {
      const std::string words = std::string("quorvelin ") + command + (input ? " --from" : " --to");
      EXPECT_EQ(completion_offers(words), formats) << words;
    }
  }
}

TEST(ClaimFormats, AServiceBodyIsKnownByItsContentTypeInAnyCase) {
  struct Case {
    const char* content_type;
    const char* format;  // nullptr: not a body the service takes
  };
  const Case cases[] = {
      {"application/json", "json"},
      {"Application/JSON; charset=utf-8", "json"},
      {" application/x-ndjson ", "jsonl"},
      {"text/csv", "csv"},
      {"application/octet-stream", nullptr},  // the record format is for files only
      {"text/plain", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const ClaimFormatEntry* entry = claim_format_of_content_type(c.content_type);
    if (c.format == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.content_type;
    } else {
      ASSERT_NE(entry, nullptr) << c.content_type;
      EXPECT_EQ(entry->name, c.format) << c.content_type;
    }
  }
}

// Each writer's steps make a whole output however many claims it holds: a JSON array is
// valid JSON for none, one and several claims, CSV has its header row and one row a claim.
TEST(ClaimFormats, HeaderClaimsAndFinishMakeAWholeOutput) {
  const ClaimRecord claim = testing::numbered_claim(1).claim();
  for (const ClaimFormatEntry& entry : claim_formats()) {
    for (std::size_t count : {0u, 1u, 3u}) {
      std::string out = entry.header(false);
      for (std::size_t i = 0; i < count; ++i) entry.write_claim(out, claim, false, i == 0);
      out += entry.finish();
      const auto lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
      if (entry.format == ClaimFormat::kJson) {
        const nlohmann::json array = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(array.is_array()) << out.substr(0, 200);
        EXPECT_EQ(array.size(), count);
      } else if (entry.format == ClaimFormat::kCsv) {
        EXPECT_EQ(lines, count + 1);
      } else {
        EXPECT_EQ(lines, count) << entry.name;
      }
    }
  }
}

}  // namespace
}  // namespace quorvelin
