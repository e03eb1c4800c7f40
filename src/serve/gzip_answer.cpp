/*
 * Decides from an Accept-Encoding value whether gzip may be used, and turns an answer's body into
 * one gzip stream. A body that is already whole goes through a temporary GzipStream; a streamed
 * answer shares one between its first bytes and the callback that makes the rest, so its pieces
 * must be made one at a time and in order. Whether the caller accepts gzip is not looked at when
 * compressing, so it must be settled before.
 */
#include "serve/gzip_answer.hpp"

#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quorvelin {
namespace {

// Below this a body gains too little to be worth the work.
constexpr std::size_t kSmallestCompressed = 1024;
// Fast compression: priced claims are repetitive, so even the fastest levels shrink them well.
constexpr int kLevel = 3;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One gzip stream, fed one piece at a time.
class GzipStream {
 public:
  GzipStream() {
    // 15 window bits, and 16 more for the gzip wrapper.
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("cannot start a gzip stream");
  }
  ~GzipStream() { deflateEnd(&stream_); }
  // A copy would share zlib's internal state and free it a second time.
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // The compressed bytes of `input`; `last` ends the stream.
  std::string feed(std::string_view input, bool last) {
    std::string out;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    // Each turn adds room for 16384 bytes or a quarter of the input, whichever is more, then cuts
    // off what deflate left unused. A full buffer may mean more output is waiting, so before the
    // last piece the loop ends only with all input taken and room left over.
    for (;;) {
      const std::size_t had = out.size();
      out.resize(had + std::max<std::size_t>(16384, input.size() / 4));
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + had);
      stream_.avail_out = static_cast<uInt>(out.size() - had);
      const int rc = deflate(&stream_, flush);
      out.resize(out.size() - stream_.avail_out);
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("gzip failed");
      if (last ? rc == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
    return out;
  }

 private:
  z_stream stream_{};
};

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  while (!accept_encoding.empty()) {
    const std::size_t comma = accept_encoding.find(',');
    std::string_view item = accept_encoding.substr(0, comma);
    accept_encoding.remove_prefix(comma == std::string_view::npos ? accept_encoding.size()
                                                                  : comma + 1);
    const std::size_t semicolon = item.find(';');
    std::string_view coding = trimmed(item.substr(0, semicolon));
    bool weighted_zero = false;
    if (semicolon != std::string_view::npos) {
      std::string_view weight = trimmed(item.substr(semicolon + 1));
      if (weight.size() >= 2 && (weight[0] == 'q' || weight[0] == 'Q') && weight[1] == '=') {
        weight = trimmed(weight.substr(2));
        // Only zeros and dots count as a refusal: "q=0.000" leaves nothing and refuses, "q=0.5"
        // leaves the 5 and accepts.
        weighted_zero = weight.find_first_not_of("0.") == std::string_view::npos;
      }
    }
    if ((same_name(coding, "gzip") || coding == "*") && !weighted_zero) return true;
  }
  return false;
}

void gzip_answer(Answer& answer) {
  for (const auto& [name, value] : answer.headers)
    if (same_name(name, "Content-Encoding")) return;
  if (!answer.more && answer.body.size() < kSmallestCompressed) return;
  answer.set_header("Content-Encoding", "gzip");
  // set_header replaces a value, so an earlier Vary is joined first: "Origin" becomes "Origin,
  // Accept-Encoding".
  std::string vary = "Accept-Encoding";
  for (const auto& [name, value] : answer.headers)
    if (same_name(name, "Vary")) vary = value + ", " + vary;
  answer.set_header("Vary", vary);
  if (!answer.more) {
    answer.body = GzipStream().feed(answer.body, true);
    return;
  }
  // Shared because std::function needs a callable that can be copied, which GzipStream cannot.
  auto stream = std::make_shared<GzipStream>();
  answer.body = stream->feed(answer.body, false);
  answer.more = [stream, more = std::move(answer.more)](std::string& piece) {
    std::string plain;
    const bool going_on = more(plain);
    // zlib may hold bytes back, so a piece can be empty while more follow; the last call ends the
    // stream even when `plain` is empty.
    piece = stream->feed(plain, !going_on);
    return going_on;
  };
}

}  // namespace quorvelin
