#include "batch/price_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/byte_streams.hpp"
#include "batch/claim_csv.hpp"
#include "batch/claim_json.hpp"
#include "batch/claim_readers.hpp"
#include "driver/hhdrv170.hpp"
#include "manager/reference_data.hpp"
#include "manager/reference_index.hpp"
#include "manager/settings.hpp"
#include "records/messages.hpp"

namespace quorvelin {
namespace {

enum class Format { kRecord, kCsv, kJsonl };

constexpr std::size_t kChunkClaims = 2048;
constexpr std::size_t kInputBuffer = std::size_t{1} << 22;
constexpr unsigned kMostJobs = 256;
constexpr const char* kExternalNames[3] = {"CBSAXFILE", "HRGFILE", "REVFILE"};

// A claim whose older-period calculator could not be loaded: written unpriced, reported.
struct MissingCalculator {
  std::size_t record;
  std::string module;
  std::string thru_date;
  std::string failure;
};

// A block of claims priced by one thread; written in input order.
struct Chunk {
  // Not cleared in advance: each claim is read in before it is priced, and a chunk that is
  // never used never touches its memory (start-up stays short with many threads).
  std::unique_ptr<ClaimRecord[]> claims =
      std::make_unique_for_overwrite<ClaimRecord[]>(kChunkClaims);
  std::size_t count = 0;
  std::size_t first_record = 1;
  std::string out;
  std::vector<MissingCalculator> missing;
};

// Each thread's own pricing work areas.
struct WorkAreas {
  HoldMsaRecord hold_msa;
  HoldCbsaRecord hold_cbsa;
  VersionArea version;
  PricingTrace trace;
};

// Every claim starts from the same work areas, so a claim's output does not depend on which
// claims the same thread priced before it.
void reset_work_areas(WorkAreas& areas) {
  reset_hold_records(areas.hold_msa, areas.hold_cbsa);
  std::memset(&areas.version, 0, sizeof(areas.version));
}

// The tables of the run with their lookup index, shared read-only by the threads.
struct PricingData {
  const ReferenceTables& tables;
  const LookupIndex& index;
};

void price_chunk(Chunk& chunk, WorkAreas& areas, const PricingData& data, Format to) {
  const ReferenceTables& tables = data.tables;
  chunk.out.clear();
  chunk.missing.clear();
  for (std::size_t i = 0; i < chunk.count; ++i) {
    ClaimRecord& claim = chunk.claims[i];
    reset_work_areas(areas);
    DriverOptions options;
    options.index = &data.index;
    if (to == Format::kJsonl) {
      areas.trace = PricingTrace{};
      options.trace = &areas.trace;
    }
    const DriverOutcome outcome = HHDRV170(areas.hold_msa, tables.msa, areas.hold_cbsa, tables.cbsa,
                                           tables.hrg, tables.rev, claim, areas.version, options);
    if (outcome.calculator_missing) {
      chunk.missing.push_back({chunk.first_record + i, std::string(outcome.calculator),
                               claim.hha_serv_thru_date.str(), outcome.failure});
    }
    if (to == Format::kRecord) {
      chunk.out.append(reinterpret_cast<const char*>(&claim), sizeof(claim));
      chunk.out.push_back('\n');
      continue;
    }
    const PricingTrace* trace = outcome.calculator == "HHCAL170" ? &areas.trace : nullptr;
    const PricedClaim priced{claim, areas.hold_cbsa, outcome.calculator, trace};
    const std::string message = return_code_message(claim.rtc());
    if (to == Format::kCsv)
      append_csv_row(chunk.out, priced, message);
    else
      append_json_line(chunk.out, priced, message);
  }
}

void report_missing(const Chunk& chunk) {
  for (const MissingCalculator& m : chunk.missing) {
    std::cerr << "quorvelin price: record " << m.record << ": calculator " << m.module
              << " for through date " << m.thru_date << " could not be loaded"
              << (m.failure.empty() ? "" : " (" + m.failure + ")")
              << "; the record is written unpaid, as it stood before that calculator was called\n";
  }
}

// Every thread reads a chunk, prices it and writes it in its turn, so that reading, pricing
// and writing overlap; chunks are numbered as they are read and written in that order.
template <typename Reader>
class Pipeline {
 public:
  Pipeline(Reader& reader, int out_fd, Format to, const PricingData& data)
      : reader_(reader), out_fd_(out_fd), to_(to), data_(data) {}

  void run(Chunk& chunk, WorkAreas& areas) {
    for (;;) {
      std::size_t number;
      if (!read_chunk(chunk, number)) return;
      price_chunk(chunk, areas, data_, to_);
      write_in_turn(chunk, number);
    }
  }

  const std::string& malformed() const { return malformed_; }
  std::size_t missing() const { return missing_; }
  bool write_failed() const { return write_failed_; }
  int write_error() const { return write_error_; }

 private:
  bool read_chunk(Chunk& chunk, std::size_t& number) {
    std::lock_guard lock(input_mutex_);
    if (input_done_) return false;
    number = chunks_read_++;
    chunk.first_record = next_record_;
    chunk.count = 0;
    while (chunk.count < kChunkClaims) {
      if (reader_.next(chunk.claims[chunk.count], malformed_) != ReadResult::kClaim) {
        input_done_ = true;
        break;
      }
      ++chunk.count;
    }
    next_record_ += chunk.count;
    return true;
  }

  void write_in_turn(const Chunk& chunk, std::size_t number) {
    std::unique_lock lock(output_mutex_);
    turn_.wait(lock, [&] { return chunks_written_ == number; });
    if (!write_failed_) {
      if (write_all(out_fd_, chunk.out)) {
        report_missing(chunk);
        missing_ += chunk.missing.size();
      } else {
        write_failed_ = true;
        write_error_ = errno;
        // Nothing more is read once the output is lost.
        std::lock_guard input_lock(input_mutex_);
        input_done_ = true;
      }
    }
    ++chunks_written_;
    turn_.notify_all();
  }

  Reader& reader_;
  const int out_fd_;
  const Format to_;
  const PricingData& data_;

  std::mutex input_mutex_;
  bool input_done_ = false;
  std::size_t chunks_read_ = 0;
  std::size_t next_record_ = 1;
  std::string malformed_;

  std::mutex output_mutex_;
  std::condition_variable turn_;
  std::size_t chunks_written_ = 0;
  std::size_t missing_ = 0;
  bool write_failed_ = false;
  int write_error_ = 0;
};

template <typename Reader>
int price_stream(Reader& reader, int out_fd, Format to, unsigned jobs, const PricingData& data) {
  if (to == Format::kCsv && !write_all(out_fd, csv_output_header())) {
    std::cerr << "quorvelin price: cannot write the output: " << std::strerror(errno) << "\n";
    return 2;
  }
  std::vector<Chunk> chunks(jobs);
  std::vector<WorkAreas> areas(jobs);
  Pipeline<Reader> pipeline(reader, out_fd, to, data);
  {
    std::vector<std::jthread> threads;
    for (unsigned i = 1; i < jobs; ++i)
      threads.emplace_back([&, i] { pipeline.run(chunks[i], areas[i]); });
    pipeline.run(chunks[0], areas[0]);
  }
  if (pipeline.write_failed()) {
    std::cerr << "quorvelin price: cannot write the output: "
              << std::strerror(pipeline.write_error()) << "\n";
    return 2;
  }
  const std::string& malformed = pipeline.malformed();
  const std::size_t missing = pipeline.missing();
  if (!malformed.empty()) {
    std::cerr << "quorvelin price: " << malformed << "\n"
              << "quorvelin price: stopped; every claim before it has been written\n";
    return 2;
  }
  if (missing > 0) {
    std::cerr << "quorvelin price: " << missing
              << " claim(s) could not be priced: set QUORVELIN_MODULES to the folder of the "
                 "older-period calculators\n";
    return 1;
  }
  return 0;
}

bool parse_format(const std::string& name, Format& format) {
  if (name == "record")
    format = Format::kRecord;
  else if (name == "csv")
    format = Format::kCsv;
  else if (name == "jsonl")
    format = Format::kJsonl;
  else
    return false;
  return true;
}

bool is_standard(const std::string& path) {
  return path.empty() || path == "-";
}

// Opening the output truncates it, so it must not be the input.
bool same_file(const std::string& input, const std::string& output) {
  struct stat a, b;
  return ::stat(input.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FileDescriptor() {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void take(int fd) {
    close();
    fd_ = fd;
    owned_ = true;
  }
  // Closing a written file is where a full disk can show up.
  bool close() {
    if (!owned_ || fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
  bool owned_;
};

}  // namespace

int run_price(const PriceOptions& options) {
  Format from = Format::kRecord;
  Format to = Format::kRecord;
  if (!parse_format(options.from, from) || from == Format::kJsonl) {
    std::cerr << "quorvelin price: --from must be record or csv, not \"" << options.from << "\"\n";
    return 2;
  }
  if (!parse_format(options.to, to)) {
    std::cerr << "quorvelin price: --to must be record, csv or jsonl, not \"" << options.to
              << "\"\n";
    return 2;
  }
  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  if (jobs > kMostJobs) jobs = kMostJobs;

  // Without every table no claim can be priced right, so nothing is priced.
  auto tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables(*tables, errors);
  if (errors.any()) {
    for (int i = 0; i < 3; ++i) {
      const FileErrorBlock& block = errors.files[i];
      if (!block.recorded()) continue;
      std::string text = block.wk_file_error_text.str();
      text.erase(text.find_last_not_of(' ') + 1);
      std::string label = block.wk_file_error_label.str();
      label.erase(label.find_last_not_of(' ') + 1);
      std::cerr << "quorvelin price: " << label << ": status " << block.wk_file_error_status.str()
                << ": " << text << " (" << kExternalNames[i] << " = "
                << reference_file_path(kExternalNames[i]) << ")\n";
    }
    std::cerr << "quorvelin price: no claims were priced; set CBSAXFILE, HRGFILE and REVFILE to "
                 "the reference files, or unset them to use "
              << default_data_folder() << "\n";
    return 2;
  }

  if (!is_standard(options.input) && !is_standard(options.output) &&
      same_file(options.input, options.output)) {
    std::cerr << "quorvelin price: the output " << options.output
              << " is the input file; choose another output file\n";
    return 2;
  }
  FileDescriptor input(STDIN_FILENO, false);
  if (!is_standard(options.input)) {
    const int fd = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      std::cerr << "quorvelin price: the input " << options.input << " is a folder\n";
      return 2;
    }
    if (fd < 0) {
      std::cerr << "quorvelin price: cannot open the input " << options.input << ": "
                << std::strerror(errno) << "\n";
      return 2;
    }
    input.take(fd);
  }
  FileDescriptor output(STDOUT_FILENO, false);
  if (!is_standard(options.output)) {
    const int fd = ::open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::cerr << "quorvelin price: cannot open the output " << options.output << ": "
                << std::strerror(errno) << "\n";
      return 2;
    }
    output.take(fd);
  }

  const LookupIndex index = build_lookup_index(*tables);
  const PricingData data{*tables, index};
  LineInput lines(input.get(), kInputBuffer);
  int status;
  if (from == Format::kRecord) {
    RecordClaimReader reader(lines);
    status = price_stream(reader, output.get(), to, jobs, data);
  } else {
    CsvClaimReader reader(lines);
    status = price_stream(reader, output.get(), to, jobs, data);
  }
  if (!output.close()) {
    std::cerr << "quorvelin price: cannot write the output " << options.output << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  return status;
}

}  // namespace quorvelin
