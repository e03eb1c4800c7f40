#include "screens/terminal_back_end.hpp"

#include <curses.h>
#include <form.h>
#include <panel.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "records/write_all.hpp"
#include "screens/field_display.hpp"
#include "screens/field_editor.hpp"
#include "screens/key_codes.hpp"
#include "screens/terminal_keys.hpp"
#include "screens/text_wrap.hpp"

namespace quorvelin {
namespace {

// Set by SIGHUP, SIGTERM and SIGINT: the operator's terminal is gone or the run is asked to
// end; the conversation then reports the window closed, and the run ends through its final
// close. The handlers are the only writers; the conversation reads.
volatile std::sig_atomic_t g_stop_signal = 0;
// True while a conversation waits for keys, where a stop is seen at once.
volatile std::sig_atomic_t g_in_conversation = 0;

// When a stop comes while the program is busy (a reference file being read) and no
// conversation follows within this time, the terminal is put back from the handler itself and
// the run ends at once.
constexpr unsigned kStopGraceSeconds = 2;

// What the handler needs to put the terminal back: the mode it had before the screens took it
// and the terminal's own strings to leave the screen mode, prepared at start-up.
struct TerminalRestore {
  termios mode{};
  bool have_mode = false;
  char reset[512] = {};
  std::size_t reset_size = 0;
};
TerminalRestore g_restore;

void restore_terminal_from_handler() {
  if (g_restore.have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.mode);
  (void)write_all(STDOUT_FILENO, std::string_view(g_restore.reset, g_restore.reset_size));
}

// The grace time counts from the first stop: pressing Ctrl+C again does not put it off.
extern "C" void on_stop(int signal_number) {
  const bool first = g_stop_signal == 0;
  g_stop_signal = signal_number;
  if (first && !g_in_conversation) alarm(kStopGraceSeconds);
}

extern "C" void on_stop_overdue(int) {
  if (g_in_conversation || g_stop_signal == 0) return;
  restore_terminal_from_handler();
  _exit(128 + g_stop_signal);
}

// Appends a terminal string without its padding marks ("$<5>"), which only tputs reads.
void add_reset_string(const char* capability) {
  char* text = tigetstr(const_cast<char*>(capability));
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  for (const char* c = text; *c; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      while (*c && *c != '>') ++c;
      if (!*c) break;
      continue;
    }
    if (g_restore.reset_size + 1 >= sizeof(g_restore.reset)) return;
    g_restore.reset[g_restore.reset_size++] = *c;
  }
}

// A terminal that cannot place the cursor (a printing terminal, or one whose description says
// nothing of it) cannot show a form; drawing on it gives one unusable line.
bool addresses_cursor() {
  char* cup = tigetstr(const_cast<char*>("cup"));
  const bool has_cup = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  return has_cup && tigetflag(const_cast<char*>("hc")) <= 0 &&
         tigetflag(const_cast<char*>("gn")) <= 0;
}

void install_stop_handlers() {
  struct sigaction stop {};
  stop.sa_handler = on_stop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGHUP, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  struct sigaction overdue {};
  overdue.sa_handler = on_stop_overdue;
  sigemptyset(&overdue.sa_mask);
  sigaction(SIGALRM, &overdue, nullptr);
}

// After the final close a stop ends the process as it would any program.
void remove_stop_handlers() {
  alarm(0);
  for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGALRM}) std::signal(signal_number, SIG_DFL);
}

// The conversation's own wait for keys: while it runs, a stop is answered by the conversation.
class InConversation {
 public:
  InConversation() {
    g_in_conversation = 1;
    alarm(0);
  }
  // A stop seen here ends the run, but a load may still come before the final close.
  ~InConversation() {
    g_in_conversation = 0;
    if (g_stop_signal) alarm(kStopGraceSeconds);
  }
  InConversation(const InConversation&) = delete;
  InConversation& operator=(const InConversation&) = delete;
};

constexpr int kPollMs = 200;
constexpr int kContinuationMs = 50;  // the rest of a character of several bytes
constexpr int kClosed = -1000;       // internal: terminal gone or the run asked to end
constexpr int kRefused = -1001;      // internal: a character no field can hold
constexpr int kDropped = -1002;      // internal: an escape sequence that means nothing here
constexpr int kCtrlL = 12;
constexpr int kCtrlU = 21;
constexpr short kFocusPair = 1;
constexpr int kTooSmallRows = 24;
constexpr int kTooSmallCols = 80;

// The field being edited: a colour of its own where the terminal has colours, else bold.
chtype focused_attributes() {
  const chtype colour = has_colors() ? COLOR_PAIR(kFocusPair) : A_BOLD;
  return A_UNDERLINE | colour;
}

// The too-small message promises that Alt+X ends the run; a panel shows Alt+X in its key bar
// when it is one of its keys.
bool offers_alt_x(const PanelDef& panel) {
  for (const PanelKey& k : panel.keys)
    if (k.key == "Alt+X") return true;
  return false;
}

struct Window {
  const PanelDef* panel = nullptr;
  WINDOW* win = nullptr;
  PANEL* pan = nullptr;
  FORM* form = nullptr;
  std::vector<FIELD*> form_fields;  // one per input field, then a null terminator
  std::string values;               // the field values as last shown
  FormState state;
  bool conversed = false;
  int scroll = 0;  // first body line shown
};

class TerminalBackEnd : public PanelBackEnd {
 public:
  TerminalBackEnd(SCREEN* screen, KeyReading reading, bool auto_advance)
      : screen_(screen), reading_(reading), auto_advance_(auto_advance) {}
  ~TerminalBackEnd() override { shut_down(); }

  void open_window(const PanelDef& panel) override {
    windows_.push_back(std::make_unique<Window>());
    windows_.back()->panel = &panel;
    build(*windows_.back());
  }

  int converse(const PanelDef& panel, ConversationView& view) override;

  void close_window() override {
    if (windows_.empty()) return;
    destroy(*windows_.back());
    windows_.pop_back();
    refresh_screen();
  }

  // A run ended by a signal, or by its terminal hanging up, was stopped: it exits as a
  // program killed by that signal would be reported, 128 + its number, not as a success.
  int final_close() override {
    shut_down();
    if (g_stop_signal) return 128 + g_stop_signal;
    return hung_up_ ? 128 + SIGHUP : 0;
  }

 private:
  bool fits() const { return LINES >= kTooSmallRows && COLS >= kTooSmallCols; }
  void build(Window& w);
  void destroy(Window& w);
  void rebuild_all();
  void draw(Window& w);
  void draw_status(Window& w);
  void refresh_screen();
  void show_too_small();
  struct Key {
    bool screen = false;  // a key the screens know (Esc, Alt+letter), not an editing key
    int code = 0;
  };
  Key read_key();
  Key sequence(char introducer);
  Key eight_bit_character(int first);
  int next_raw_key(int wait_ms);
  WINDOW* input_window() const {
    return !windows_.empty() && windows_.back()->win ? windows_.back()->win : stdscr;
  }
  void shut_down() {
    if (!screen_) return;
    for (auto& w : windows_) destroy(*w);
    windows_.clear();
    endwin();
    remove_stop_handlers();
    // No delscreen: the panel library keeps a pseudo panel for the whole screen that delscreen
    // would orphan; the screen lives until the process ends a moment later.
    screen_ = nullptr;
  }

  SCREEN* screen_;
  KeyReading reading_;
  bool auto_advance_;
  std::vector<std::unique_ptr<Window>> windows_;
  bool closed_ = false;
  bool hung_up_ = false;  // the terminal went away with no signal seen
  // Alt+X pressed on a too-small terminal over a panel without an Alt+X of its own (help,
  // details): that panel is closed with Esc and the key goes to the screen beneath.
  bool exit_pending_ = false;
  bool insert_ = false;  // the Insert key switches it for the rest of the run
  int pending_ = ERR;    // a key read after Esc, or inside a character, that belongs to the next
};

void TerminalBackEnd::build(Window& w) {
  if (!fits()) return;
  const PanelDef& p = *w.panel;
  w.win = newwin(p.height, p.width, p.row, p.col);
  if (!w.win) return;
  keypad(w.win, TRUE);
  nodelay(w.win, TRUE);
  w.pan = new_panel(w.win);
  for (const PanelField& f : p.fields) {
    if (!f.input) continue;
    FIELD* field = new_field(1, static_cast<int>(f.width), f.row, f.col, 0, 0);
    if (!field) continue;
    set_field_back(field, A_UNDERLINE);
    field_opts_off(field, O_AUTOSKIP | O_BLANK);
    w.form_fields.push_back(field);
  }
  if (w.form_fields.empty()) return;
  w.form_fields.push_back(nullptr);
  w.form = new_form(w.form_fields.data());
  set_form_win(w.form, w.win);
  set_form_sub(w.form, w.win);
}

void TerminalBackEnd::destroy(Window& w) {
  if (w.form) {
    unpost_form(w.form);
    free_form(w.form);
    w.form = nullptr;
  }
  for (FIELD* f : w.form_fields)
    if (f) free_field(f);
  w.form_fields.clear();
  if (w.pan) del_panel(w.pan);
  if (w.win) delwin(w.win);
  w.pan = nullptr;
  w.win = nullptr;
}

// On a resize every window is built again from what it last showed, so nothing the terminal
// library cut to a smaller screen stays cut.
void TerminalBackEnd::rebuild_all() {
  for (auto& w : windows_) destroy(*w);
  clear();
  wnoutrefresh(stdscr);
  for (auto& w : windows_) {
    build(*w);
    draw(*w);
  }
  refresh_screen();
}

// The message wraps to the terminal's width; what does not fit a very small one is left out
// from the end, the size it needs and has first of all.
void TerminalBackEnd::show_too_small() {
  erase();
  const std::string sentences[] = {
      "Quorvelin needs a terminal of at least 80 x 24; this one is " + std::to_string(COLS) +
          " x " + std::to_string(LINES) + ".",
      "Enlarge the window to go on.",
      "Alt+X ends the program.",
  };
  std::vector<std::string> lines;
  for (std::size_t n = std::size(sentences); n > 0; --n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i ? " " : "") + sentences[i];
    lines = wrap_text(text, static_cast<std::size_t>(std::max(COLS, 1)));
    if (static_cast<int>(lines.size()) <= LINES) break;
  }
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row)
    mvaddnstr(row, 0, lines[static_cast<std::size_t>(row)].c_str(), COLS);
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackEnd::refresh_screen() {
  if (!fits()) {
    show_too_small();
    return;
  }
  update_panels();
  if (!windows_.empty() && windows_.back()->win) {
    Window& top = *windows_.back();
    if (top.form && !top.state.fields.empty()) {
      curs_set(1);
      pos_form_cursor(top.form);
      wnoutrefresh(top.win);
    } else {
      curs_set(0);
    }
  }
  doupdate();
}

void TerminalBackEnd::draw(Window& w) {
  if (!w.win) return;
  const PanelDef& p = *w.panel;
  WINDOW* win = w.win;
  if (w.form) unpost_form(w.form);
  werase(win);
  if (w.form) post_form(w.form);  // it clears its window, so before anything else is drawn
  if (p.boxed()) {
    box(win, 0, 0);
    if (!p.title.empty()) {
      int x = (p.width - static_cast<int>(p.title.size()) - 2) / 2;
      wattron(win, A_BOLD);
      mvwprintw(win, 0, x, " %s ", p.title.c_str());
      wattroff(win, A_BOLD);
    }
  } else {
    wattron(win, A_REVERSE);
    mvwhline(win, 0, 0, ' ', p.width);
    mvwprintw(win, 0, 1, "Quorvelin  %s", p.title.c_str());
    wattroff(win, A_REVERSE);
  }
  for (const PanelText& t : p.texts) mvwaddstr(win, t.row, t.col, t.text.c_str());
  for (const PanelField& f : p.fields) {
    if (f.show_label && !f.label.empty())
      mvwaddstr(win, f.row, f.col - static_cast<int>(f.label.size()) - 1, f.label.c_str());
    if (f.input) continue;
    std::string shown = display_text(f, std::string_view(w.values).substr(f.offset, f.width));
    wattron(win, A_BOLD);
    mvwaddstr(win, f.row, f.col, shown.c_str());
    wattroff(win, A_BOLD);
  }
  if (!p.body.empty()) {
    const int rows = p.height - 3;
    for (int r = 0; r < rows; ++r) {
      std::size_t n = static_cast<std::size_t>(w.scroll + r);
      if (n < p.body.size()) mvwaddnstr(win, 1 + r, 1, p.body[n].c_str(), p.width - 2);
    }
  }
  // Key bar.
  std::string keys;
  for (const PanelKey& k : p.keys) keys += " " + k.key + " " + k.action + " ";
  if (static_cast<int>(keys.size()) > p.width - 2)
    keys.resize(static_cast<std::size_t>(p.width - 2));
  wattron(win, A_REVERSE);
  if (!p.boxed()) mvwhline(win, p.height - 1, 0, ' ', p.width);
  mvwaddstr(win, p.height - 1, 1, keys.c_str());
  wattroff(win, A_REVERSE);
  if (w.form) {
    for (std::size_t i = 0; i < w.state.fields.size() && i + 1 < w.form_fields.size(); ++i) {
      const FieldEdit& e = w.state.fields[i];
      const bool current = i == w.state.current;
      std::string text = current ? e.text : finish_edit(e);
      // A selected value shows in reverse: the next character typed replaces it. The field
      // being edited stays marked after that, so the operator sees where a key goes.
      set_field_back(w.form_fields[i], !current     ? A_UNDERLINE
                                       : e.selected ? A_REVERSE
                                                    : focused_attributes());
      set_field_buffer(w.form_fields[i], 0, text.c_str());
    }
    if (!w.state.fields.empty()) {
      const FieldEdit& e = w.state.fields[w.state.current];
      set_current_field(w.form, w.form_fields[w.state.current]);
      form_driver(w.form, REQ_BEG_FIELD);
      // The cursor after a full field's last character stands on that character.
      const std::size_t shown = std::min(e.cursor, e.field->width - 1);
      for (std::size_t c = 0; c < shown; ++c) form_driver(w.form, REQ_NEXT_CHAR);
    }
  }
  draw_status(w);
}

void TerminalBackEnd::draw_status(Window& w) {
  const PanelDef& p = *w.panel;
  std::string status;
  if (FieldEdit* e = w.state.current_field()) {
    const PanelField& f = *e->field;
    status = f.label;
    switch (f.kind) {
      case PanelFieldKind::kNumber:
        status += ": digits, up to " + std::to_string(f.width);
        break;
      case PanelFieldKind::kDate:
        status += ": date CCYYMMDD";
        break;
      default:
        status +=
            f.width == 1 ? ": one character" : ": up to " + std::to_string(f.width) + " characters";
    }
    // The mode is never cut off: a long label gives way to it.
    const std::string mode = w.state.insert ? "   [insert]" : "   [overwrite]";
    const std::size_t room = static_cast<std::size_t>(std::max(p.width - 2, 0));
    if (status.size() + mode.size() > room)
      status.resize(room > mode.size() ? room - mode.size() : 0);
    status += mode;
  } else if (!p.body.empty() && static_cast<int>(p.body.size()) > p.height - 3) {
    int last = std::min<int>(static_cast<int>(p.body.size()), w.scroll + p.height - 3);
    status = "Lines " + std::to_string(w.scroll + 1) + "-" + std::to_string(last) + " of " +
             std::to_string(p.body.size()) + "; Up, Down, PgUp, PgDn scroll";
  }
  if (static_cast<int>(status.size()) > p.width - 2)
    status.resize(static_cast<std::size_t>(p.width - 2));
  wmove(w.win, p.height - 2, 1);
  for (int x = 1; x < p.width - 1; ++x) waddch(w.win, ' ');
  mvwaddstr(w.win, p.height - 2, 1, status.c_str());
}

// One key from the terminal, waiting up to `wait_ms` (negative: until a key or a hang-up).
int TerminalBackEnd::next_raw_key(int wait_ms) {
  if (pending_ != ERR) {
    int k = pending_;
    pending_ = ERR;
    return k;
  }
  auto start = std::chrono::steady_clock::now();
  int empty_reads = 0;
  while (true) {
    if (g_stop_signal) return kClosed;
    int k = wgetch(input_window());
    if (k != ERR) return k;
    int left = kPollMs;
    if (wait_ms >= 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
      if (spent >= wait_ms) return ERR;
      left = std::min<int>(kPollMs, wait_ms - static_cast<int>(spent));
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int n = poll(&pfd, 1, left);
    if ((n < 0 && errno != EINTR) || (n > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
      hung_up_ = true;
      return kClosed;
    }
    if (n > 0 && (pfd.revents & POLLIN)) {
      // Readable but nothing read, time after time: the end of the input.
      if (++empty_reads > 50) {
        hung_up_ = true;
        return kClosed;
      }
    } else {
      empty_reads = 0;
    }
  }
}

// A key as the screens know it, or an editing key of the terminal library.
TerminalBackEnd::Key TerminalBackEnd::read_key() {
  int k = next_raw_key(-1);
  if (k == kClosed) return {true, key::kWindowClosed};
  if (k == 27) {
    int next = next_raw_key(reading_.alt_delay_ms);
    if (next == kClosed) return {true, key::kWindowClosed};
    if (next == '[' || next == 'O') return sequence(static_cast<char>(next));
    if (next != ERR && next < 128) {
      if (auto alt = alt_letter_code(static_cast<char>(next))) return {true, *alt};
    }
    if (next != ERR) pending_ = next;
    return {true, key::kEsc};
  }
  // No byte with the eighth bit set is a command, whatever the locale: it begins a character,
  // which no field holds, and is refused once with the rest of its bytes.
  if (k >= 0x80 && k <= 0xFF) return eight_bit_character(k);
  if (k == KEY_F(1)) return {true, key::kAltH};
  return {false, k};
}

// The rest of an escape sequence the terminal library did not know (its description of the
// terminal lacks it): read whole, so none of its bytes reaches a field, and taken as the
// editing key it stands for, or dropped.
TerminalBackEnd::Key TerminalBackEnd::sequence(char introducer) {
  constexpr std::size_t kLongest = 16;
  std::string rest;
  while (rest.size() < kLongest) {
    const int next = next_raw_key(kContinuationMs);
    if (next == kClosed) return {true, key::kWindowClosed};
    if (next == ERR) return {false, kDropped};
    rest += static_cast<char>(next);
    if (introducer == 'O') break;
    if (ends_control_sequence(next) && !(rest == "[" && introducer == '[')) break;
    if (!continues_control_sequence(next) && !ends_control_sequence(next)) {
      return {false, kDropped};
    }
  }
  switch (sequence_key(introducer, rest)) {
    case SequenceKey::kHome:
      return {false, KEY_HOME};
    case SequenceKey::kEnd:
      return {false, KEY_END};
    case SequenceKey::kInsert:
      return {false, KEY_IC};
    case SequenceKey::kDelete:
      return {false, KEY_DC};
    case SequenceKey::kPageUp:
      return {false, KEY_PPAGE};
    case SequenceKey::kPageDown:
      return {false, KEY_NPAGE};
    case SequenceKey::kUp:
      return {false, KEY_UP};
    case SequenceKey::kDown:
      return {false, KEY_DOWN};
    case SequenceKey::kRight:
      return {false, KEY_RIGHT};
    case SequenceKey::kLeft:
      return {false, KEY_LEFT};
    case SequenceKey::kBackTab:
      return {false, KEY_BTAB};
    case SequenceKey::kF1:
      return {true, key::kAltH};
    case SequenceKey::kNone:
      break;
  }
  return {false, kDropped};
}

TerminalBackEnd::Key TerminalBackEnd::eight_bit_character(int first) {
  for (int more = utf8_continuation_bytes(first); more > 0; --more) {
    const int next = next_raw_key(kContinuationMs);
    if (next == kClosed) return {true, key::kWindowClosed};
    if (next == ERR) break;
    if (!is_utf8_continuation(next)) {
      pending_ = next;
      break;
    }
  }
  return {false, kRefused};
}

int TerminalBackEnd::converse(const PanelDef& panel, ConversationView& view) {
  InConversation waiting;
  if (g_stop_signal) closed_ = true;
  if (closed_) return key::kWindowClosed;
  if (exit_pending_) {
    exit_pending_ = !offers_alt_x(panel);
    return exit_pending_ ? key::kEsc : key::kAltX;
  }
  Window& w = *windows_.back();
  w.values.assign(view.values.data(), view.values.size());
  const std::size_t current = w.state.current;
  w.state = make_form(panel, view.values);
  w.state.insert = insert_;
  w.state.auto_advance = auto_advance_;
  if (w.conversed && current < w.state.fields.size()) go_to_field(w.state, current);
  // A screen that asks for the cursor on a field gets it there once.
  go_to_named_field(w.state, view.control.cursor_field_name());
  view.control.set_cursor_field({});
  w.conversed = true;
  if (!w.win) build(w);
  draw(w);
  refresh_screen();

  auto finish = [&](int code) {
    const std::string before(view.values.data(), view.values.size());
    store_form(w.state, view.values);
    std::size_t index = 0;
    for (const PanelField& f : panel.fields) {
      if (index < view.field_edited.size() &&
          std::memcmp(before.data() + f.offset, view.values.data() + f.offset, f.width) != 0)
        view.field_edited[index] = 1;
      ++index;
    }
    return code;
  };

  const bool editing = !w.state.fields.empty();
  const int body_rows = panel.height - 3;
  const int body_last = std::max(0, static_cast<int>(panel.body.size()) - body_rows);
  while (true) {
    const Key pressed = read_key();
    if (pressed.screen && pressed.code == key::kWindowClosed) {
      closed_ = true;
      return finish(key::kWindowClosed);
    }
    const int k = pressed.code;
    // Ctrl+L draws the whole screen again, whatever else wrote on the terminal.
    if (!pressed.screen && (k == KEY_RESIZE || k == kCtrlL)) {
      if (k == kCtrlL) clearok(curscr, TRUE);
      rebuild_all();
      continue;
    }
    // While the terminal is too small nothing can be seen, so nothing but Alt+X acts.
    if (!fits()) {
      if (pressed.screen && k == key::kAltX) {
        if (offers_alt_x(panel)) return finish(k);
        exit_pending_ = true;
        return finish(key::kEsc);
      }
      continue;
    }
    if (!pressed.screen && k == kRefused) {
      beep();
      continue;
    }
    if (!pressed.screen && k == kDropped) continue;
    if (pressed.screen) return finish(k);
    if (k == '\r' || k == '\n' || k == KEY_ENTER) {
      if (!editing) return finish(key::kEnter);
      apply(w.state, EditOp::kNextField);
    } else if (editing) {
      switch (k) {
        case '\t':
          apply(w.state, EditOp::kNextField);
          break;
        case KEY_BTAB:
          apply(w.state, EditOp::kPreviousField);
          break;
        case KEY_DOWN:
          apply(w.state, EditOp::kLineDown);
          break;
        case KEY_UP:
          apply(w.state, EditOp::kLineUp);
          break;
        case KEY_LEFT:
          apply(w.state, EditOp::kLeft);
          break;
        case KEY_RIGHT:
          apply(w.state, EditOp::kRight);
          break;
        case KEY_HOME:
          apply(w.state, EditOp::kHome);
          break;
        case KEY_END:
          apply(w.state, EditOp::kEnd);
          break;
        case KEY_BACKSPACE:
        case 127:
        case 8:
          apply(w.state, EditOp::kBackspace);
          break;
        case KEY_DC:
          apply(w.state, EditOp::kDelete);
          break;
        case KEY_IC:
          apply(w.state, EditOp::kToggleInsert);
          insert_ = w.state.insert;
          break;
        case kCtrlU:
          apply(w.state, EditOp::kClearField);
          break;
        default:
          if (k >= 0x20 && k < 0x7F) {
            if (!type_into_form(w.state, static_cast<char>(k))) beep();
          }
      }
    } else if (panel.body.empty() && (k == KEY_NPAGE || k == KEY_PPAGE)) {
      // A view of pages (the details) turns them itself.
      return finish(k == KEY_NPAGE ? key::kPageDown : key::kPageUp);
    } else if (!panel.body.empty()) {
      if (k == KEY_DOWN) w.scroll = std::min(body_last, w.scroll + 1);
      if (k == KEY_UP) w.scroll = std::max(0, w.scroll - 1);
      if (k == KEY_NPAGE) w.scroll = std::min(body_last, w.scroll + body_rows);
      if (k == KEY_PPAGE) w.scroll = std::max(0, w.scroll - body_rows);
      if (k == KEY_HOME) w.scroll = 0;
      if (k == KEY_END) w.scroll = body_last;
    }
    draw(w);
    refresh_screen();
  }
}

}  // namespace

std::unique_ptr<PanelBackEnd> start_terminal_back_end(std::string& problem, bool auto_advance) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    problem =
        "the screens need a terminal (standard input and output are not one); use "
        "`quorvelin price` to price a file of claims";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  g_restore.have_mode = tcgetattr(STDIN_FILENO, &g_restore.mode) == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    problem = std::string("the terminal type TERM=") + (term ? term : "(unset)") +
              " is not known; set TERM, for example TERM=xterm-256color";
    return nullptr;
  }
  set_term(screen);
  if (!addresses_cursor()) {
    endwin();
    delscreen(screen);
    problem = std::string("the terminal type TERM=") + (term ? term : "(unset)") +
              " cannot place the cursor, which the screens need; run the program in a "
              "full-screen terminal and set TERM to its type, for example TERM=xterm-256color";
    return nullptr;
  }
  add_reset_string("sgr0");
  add_reset_string("cnorm");
  add_reset_string("rmkx");
  add_reset_string("rmcup");
  install_stop_handlers();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);  // eight-bit bytes arrive whole, to be refused, never cut to seven bits
  if (has_colors()) {
    start_color();
    use_default_colors();
    init_pair(kFocusPair, COLOR_WHITE, COLOR_BLUE);
  }
  set_escdelay(25);  // the terminal library's own wait inside a key sequence
  KeyReading reading = key_reading(std::getenv("ESCDELAY"));
  return std::make_unique<TerminalBackEnd>(screen, reading, auto_advance);
}

}  // namespace quorvelin
