/*
 * Reads the text that defines panels, with their fields, texts and keys, and checks it so that
 * later code can rely on the layout. load_panel_file reads the file within a size bound and hands
 * the text to parse_panel_file, which feeds it line by line to a Parser. Each line is split into
 * tokens and sent to the handler of its first word, which adds to the panel currently open. The
 * first fault ends the work and is returned with its line number in place of the file; describe
 * turns it into a message.
 */
#include "screens/panel_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "records/regular_file.hpp"

namespace quorvelin {
namespace {

// A window fits when row + height is at most 24 and col + width at most 80; rows and columns count
// from 0.
constexpr int kScreenRows = 24;
constexpr int kScreenCols = 80;

// One word of a line: a bare word, a quoted text, or key=value where the value may be quoted.
struct Token {
  // A word without an equals sign is kept here too, so a title's text is found in key, not in
  // value. quoted is set when either part had quotes.
  std::string key;
  std::string value;
  bool has_value = false;
  bool quoted = false;
};

// Handlers return this inside an optional, where nullopt means the line was accepted. The line
// number is added by parse_panel_file.
struct LineFault {
  std::string message;
};

// Splits a line into tokens; nullopt with `fault` set on an unterminated quote.
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& fault) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    Token t;
    // Characters go to key until the first equals sign outside quotes, then to value: label="Part
    // no" gives key label and value Part no, and a=b=c gives key a and value b=c.
    std::string* part = &t.key;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      char c = line[i];
      if (c == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          // A backslash takes the next character as it is, so a quote can stand inside a quoted
          // text; there are no codes for newlines or tabs.
          if (line[i] == '\\' && i + 1 < line.size()) {
            *part += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            *part += line[i++];
          }
        }
        if (!closed) {
          fault = "a quoted text is not closed (missing \")";
          return std::nullopt;
        }
        t.quoted = true;
      } else if (c == '=' && !t.has_value) {
        t.has_value = true;
        part = &t.value;
        ++i;
      } else {
        *part += c;
        ++i;
      }
    }
    // An empty pair of quotes still makes a token, with an empty key and quoted set, so an empty
    // quoted text differs from a missing one.
    tokens.push_back(std::move(t));
  }
  return tokens;
}

bool to_int(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be a number from 0 up that fits an int, so 12x and -1 are refused. out may
  // have changed even then and counts only when the result is true.
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// "R,C" or "R,C,H,W".
bool to_ints(std::string_view s, std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t comma = s.find(',', start);
    int v = 0;
    // An empty part is refused by to_int, so 3,10 gives two numbers while 3,,10 and 3,10, both
    // fail.
    if (!to_int(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start), v))
      return false;
    out.push_back(v);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

std::string quote(std::string_view s) {
  return std::string("'").append(s) + "'";
}

// Holds the file built so far and the panel that is open. Lines must arrive in order, and finish
// comes once, after the last, because it moves the file out.
class Parser {
 public:
  explicit Parser(std::string path) { file_.path = std::move(path); }

  std::optional<LineFault> line(int number, std::string_view text) {
    line_ = number;
    std::string fault;
    auto tokens = tokenize(text, fault);
    if (!tokens) return LineFault{fault};
    if (tokens->empty() || (*tokens)[0].key.starts_with("#")) return std::nullopt;
    const Token& head = (*tokens)[0];
    std::vector<Token> rest(tokens->begin() + 1, tokens->end());
    if (head.quoted || head.has_value)
      return LineFault{"a line must begin with a keyword, found " + quote(head.key)};
    // This is the one keyword valid outside a panel, so it is handled before the test for an open
    // one; the handlers below use current_ without checking it.
    if (head.key == "panel") return panel(rest);
    if (!current_)
      return LineFault{quote(head.key) + " outside a panel (begin one with: panel NAME ...)"};
    if (head.key == "title") return title(rest);
    if (head.key == "text") return static_text(rest);
    if (head.key == "line") return body_line(rest);
    if (head.key == "field") return field(rest);
    if (head.key == "key") return key_entry(rest);
    if (head.key == "end") return end(rest);
    return LineFault{"unknown keyword " + quote(head.key) +
                     " (expected panel, title, text, line, field, key or end)"};
  }

  PanelFileResult finish(int last_line) {
    file_.last_line = last_line;
    // The fault names the line where the panel began, which is more useful than the end of the
    // file.
    if (current_)
      return {std::nullopt, {current_->line, "panel " + current_->name + " has no 'end' line"}};
    return {std::move(file_), {}};
  }

 private:
  std::optional<LineFault> panel(const std::vector<Token>& t) {
    if (current_) return LineFault{"panel " + current_->name + " is not ended before this one"};
    if (t.empty() || t[0].has_value || t[0].key.empty() || t[0].key.size() > 8)
      return LineFault{"panel needs a name of 1 to 8 characters"};
    PanelDef p;
    p.name = t[0].key;
    p.line = line_;
    if (file_.find(p.name))
      return LineFault{"panel " + p.name + " is defined twice (first at line " +
                       std::to_string(file_.find(p.name)->line) + ")"};
    bool area = false, fields = false;
    for (std::size_t i = 1; i < t.size(); ++i) {
      int v = 0;
      std::vector<int> vs;
      // A known setting with a bad value fails its own condition and falls through to the last
      // branch, which reports it as malformed.
      if (t[i].key == "area" && to_int(t[i].value, v) && v > 0) {
        p.area = static_cast<std::size_t>(v);
        area = true;
      } else if (t[i].key == "fields" && to_int(t[i].value, v) && v > 0) {
        p.field_count = static_cast<std::size_t>(v);
        fields = true;
      } else if (t[i].key == "window" && to_ints(t[i].value, vs) && vs.size() == 4) {
        p.row = vs[0];
        p.col = vs[1];
        p.height = vs[2];
        p.width = vs[3];
        // With window=4,10,20,60 the rows end at 4 + 20 = 24 and fit; starting at row 5 would give
        // 25 and be refused. The least height, 5, leaves rows 1 and 2 for content.
        if (p.height < 5 || p.width < 20 || p.row + p.height > kScreenRows ||
            p.col + p.width > kScreenCols)
          return LineFault{"window " + t[i].value + " does not fit an 80 x 24 screen"};
      } else {
        return LineFault{"panel: unknown or malformed setting " + quote(t[i].key) +
                         " (expected area=N fields=N [window=ROW,COL,HEIGHT,WIDTH])"};
      }
    }
    if (!area || !fields) return LineFault{"panel " + p.name + " needs area=N and fields=N"};
    file_.panels.push_back(std::move(p));
    // This points into the vector, and another push_back could move its elements. It holds because
    // no panel can be added until end has cleared the pointer.
    current_ = &file_.panels.back();
    return std::nullopt;
  }

  std::optional<LineFault> title(const std::vector<Token>& t) {
    if (t.size() != 1 || !t[0].quoted) return LineFault{"title needs one quoted text"};
    if (static_cast<int>(t[0].key.size()) > current_->width - 4)
      return LineFault{"title is wider than the window"};
    current_->title = t[0].key;
    return std::nullopt;
  }

  // Rows 1 to height-3 and columns 1 to width-2 are the panel's; the others hold the title,
  // the field help line and the key bar.
  std::optional<LineFault> check_place(int row, int col, std::size_t width, std::string_view what) {
    // In a window 80 wide, 8 characters at column 71 end at column 78, the last one allowed, since
    // 71 + 8 = 79; column 72 is refused.
    if (row < 1 || row > current_->height - 3 || col < 1 ||
        col + static_cast<int>(width) > current_->width - 1)
      return LineFault{std::string(what) + " at row " + std::to_string(row) + ", column " +
                       std::to_string(col) + " does not fit the window of panel " + current_->name +
                       " (rows 1 to " + std::to_string(current_->height - 3) + ", columns 1 to " +
                       std::to_string(current_->width - 2) + ")"};
    return std::nullopt;
  }

  std::optional<LineFault> static_text(const std::vector<Token>& t) {
    int row = 0, col = 0;
    if (t.size() != 3 || !to_int(t[0].key, row) || !to_int(t[1].key, col) || !t[2].quoted)
      return LineFault{"text needs ROW COL \"text\""};
    // A panel has either body lines or texts and fields. body_line and field make the matching
    // test, so the mix is refused whichever comes first.
    if (!current_->body.empty()) return LineFault{"a panel with body lines has no texts"};
    if (auto f = check_place(row, col, t[2].key.size(), "text")) return f;
    current_->texts.push_back({row, col, t[2].key});
    return std::nullopt;
  }

  std::optional<LineFault> body_line(const std::vector<Token>& t) {
    if (t.size() != 1 || !t[0].quoted) return LineFault{"line needs one quoted text"};
    if (!current_->texts.empty() || !current_->fields.empty())
      return LineFault{"a panel with texts or fields has no body lines"};
    if (static_cast<int>(t[0].key.size()) > current_->width - 2)
      return LineFault{"line is wider than the window"};
    current_->body.push_back(t[0].key);
    return std::nullopt;
  }

  std::optional<LineFault> key_entry(const std::vector<Token>& t) {
    if (t.size() != 2 || !t[0].quoted || !t[1].quoted)
      return LineFault{"key needs \"KEY\" \"what it does\""};
    current_->keys.push_back({t[0].key, t[1].key});
    return std::nullopt;
  }

  std::optional<LineFault> end(const std::vector<Token>& t) {
    if (!t.empty()) return LineFault{"end takes nothing after it"};
    current_ = nullptr;
    return std::nullopt;
  }

  std::optional<LineFault> field(const std::vector<Token>& t) {
    if (t.empty() || t[0].has_value || t[0].quoted || t[0].key.empty())
      return LineFault{"field needs a name"};
    if (!current_->body.empty()) return LineFault{"a panel with body lines has no fields"};
    PanelField f;
    f.name = t[0].key;
    f.line = line_;
    // Zero is a valid offset, so the values can't show whether a setting was given; these flags
    // record it.
    bool offset = false, width = false, at = false, label = false;
    for (std::size_t i = 1; i < t.size(); ++i) {
      const Token& a = t[i];
      int v = 0;
      std::vector<int> vs;
      if (a.key == "offset" && to_int(a.value, v)) {
        f.offset = static_cast<std::size_t>(v);
        offset = true;
      } else if (a.key == "width" && to_int(a.value, v) && v > 0) {
        f.width = static_cast<std::size_t>(v);
        width = true;
      } else if (a.key == "at" && to_ints(a.value, vs) && vs.size() == 2) {
        f.row = vs[0];
        f.col = vs[1];
        at = true;
      } else if (a.key == "kind" && a.has_value) {
        if (a.value == "text")
          f.kind = PanelFieldKind::kText;
        else if (a.value == "number")
          f.kind = PanelFieldKind::kNumber;
        else if (a.value == "date")
          f.kind = PanelFieldKind::kDate;
        else if (a.value == "amount")
          f.kind = PanelFieldKind::kAmount;
        else
          return LineFault{"kind must be text, number, date or amount, not " + quote(a.value)};
      } else if (a.key == "scale" && to_int(a.value, v)) {
        f.scale = v;
      } else if (a.key == "show" && to_int(a.value, v) && v > 0) {
        // Zero is refused because shown_width takes it to mean that the full width is shown.
        f.show = static_cast<std::size_t>(v);
      } else if (a.key == "label" && a.has_value) {
        f.label = a.value;
        label = true;
      } else if (!a.has_value && a.key == "input") {
        f.input = true;
      } else if (!a.has_value && a.key == "upper") {
        f.upper = true;
      } else if (!a.has_value && a.key == "nolabel") {
        f.show_label = false;
      } else if (!a.has_value && a.key == "fixed") {
        f.fixed = true;
      } else if (!a.has_value && a.key == "grid") {
        f.grid = true;
      } else {
        return LineFault{"field " + f.name + ": unknown or malformed setting " + quote(a.key) +
                         " (expected offset=N width=N at=ROW,COL kind=... scale=N show=N "
                         "label=\"...\" input upper nolabel fixed grid)"};
      }
    }
    if (!offset || !width || !at || !label)
      return LineFault{"field " + f.name + " needs offset=, width=, at= and label="};
    // The rules that join several settings wait until the loop is over, because settings may come
    // in any order. An amount of width 9 takes scales 1 to 8, which leaves at least one digit
    // before the decimals.
    if (f.kind == PanelFieldKind::kAmount && (f.scale < 1 || f.scale >= static_cast<int>(f.width)))
      return LineFault{"field " + f.name + ": an amount needs a scale from 1 to width-1"};
    if (f.kind != PanelFieldKind::kAmount && f.scale != 0)
      return LineFault{"field " + f.name + ": only amounts have a scale"};
    if (f.show > f.width) return LineFault{"field " + f.name + ": show is wider than the field"};
    // In an area of 100 characters, width 4 at offset 96 ends exactly at 100 and fits; offset 97
    // doesn't.
    if (f.offset + f.width > current_->area)
      return LineFault{"field " + f.name + " at offset " + std::to_string(f.offset) +
                       " with width " + std::to_string(f.width) + " ends past the " +
                       std::to_string(current_->area) + " characters of panel " + current_->name};
    if (current_->find(f.name))
      return LineFault{"field " + f.name + " is defined twice in panel " + current_->name};
    // Each field covers offset up to, but not including, offset + width. Width 8 at offset 0 and a
    // field at offset 8 only touch; a field at offset 7 would share a character.
    for (const PanelField& other : current_->fields)
      if (f.offset < other.offset + other.width && other.offset < f.offset + f.width)
        return LineFault{"field " + f.name + " (offset " + std::to_string(f.offset) + ", width " +
                         std::to_string(f.width) + ") overlaps field " + other.name + " of line " +
                         std::to_string(other.line)};
    // The declared number is an upper limit: with fields=12 the thirteenth field is refused.
    if (current_->fields.size() >= current_->field_count)
      return LineFault{"panel " + current_->name + " declares " +
                       std::to_string(current_->field_count) + " fields; this is one more"};
    if (auto fault = check_place(f.row, f.col, shown_width(f), "field " + f.name)) return fault;
    // One column is left between label and field. At column 12 a label of 10 characters starts at
    // 12 - 10 - 1 = 1 and fits, while 11 characters would start at 0. A field with nolabel skips
    // this test, though label= is still required.
    if (f.show_label && f.col - static_cast<int>(f.label.size()) - 1 < 1)
      return LineFault{"field " + f.name + ": its label does not fit left of column " +
                       std::to_string(f.col)};
    current_->fields.push_back(std::move(f));
    return std::nullopt;
  }

  PanelFile file_;
  PanelDef* current_ = nullptr;
  int line_ = 0;
};

}  // namespace

// The match is exact, including case. The pointer leads into the panel's vector and holds only
// while that vector is unchanged.
const PanelField* PanelDef::find(std::string_view field) const {
  for (const PanelField& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const PanelDef* PanelFile::find(std::string_view panel) const {
  for (const PanelDef& p : panels)
    if (p.name == panel) return &p;
  return nullptr;
}

// The screen width can differ from the stored width: an amount takes one column more, so a width
// of 9 without show needs 10 columns.
std::size_t shown_width(const PanelField& field) {
  std::size_t w = field.show ? field.show : field.width;
  return field.kind == PanelFieldKind::kAmount ? w + 1 : w;
}

PanelFileResult parse_panel_file(std::string_view text, std::string path) {
  Parser parser(std::move(path));
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // The tokenizer parts words only at blanks and tabs, so a carriage return left here would
    // become part of the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (auto fault = parser.line(number, line)) return {std::nullopt, {number, fault->message}};
    // A last line without a newline is still parsed, while a newline at the very end adds no empty
    // line to the count.
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return parser.finish(number);
}

PanelFileResult load_panel_file(const std::string& path) {
  const auto fault = [](const std::string& what) {
    return PanelFileResult{std::nullopt,
                           {0, what + "; set QUORVELIN_PANELS to the path of HH_QUORVELIN.pan"}};
  };
  RegularFile file = open_regular_file(path);
  if (file.fd < 0) return fault("it " + file.problem);
  // The shipped file is a few tens of kilobytes; anything far larger is not a panel file, and
  // a file that grows while it is read is cut at the bound rather than followed.
  constexpr std::size_t kMostBytes = std::size_t{1} << 20;
  std::string text;
  if (file.size <= kMostBytes) {
    // The buffer is one byte larger than the bound, so a file that grew after its size was taken
    // shows up as too large instead of being cut unnoticed.
    text.resize(kMostBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
      // A read interrupted by a signal has failed without data and is simply tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The error text is built before the file is closed, because close can change errno.
        const std::string problem = std::string("it cannot be read: ") + std::strerror(errno);
        ::close(file.fd);
        return fault(problem);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(file.fd);
  if (file.size > kMostBytes || text.size() > kMostBytes)
    return fault("it is larger than 1 MiB, far more than a panel file holds");
  return parse_panel_file(text, path);
}

std::string describe(const PanelFileFault& fault, const std::string& path) {
  std::string where = "panel file " + path;
  if (fault.line > 0) where += " line " + std::to_string(fault.line);
  return where + ": " + fault.message;
}

}  // namespace quorvelin
