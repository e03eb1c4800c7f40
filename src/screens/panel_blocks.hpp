#pragma once
// Parameter blocks of the panel runtime. Each is a fixed byte layout, so a screen hands the
// runtime its block as bytes and the runtime reads the parts it knows.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace quorvelin {

// Function codes of sp2.
namespace sp2_code {
inline constexpr std::int16_t kOpenFile = 1;
inline constexpr std::int16_t kConverse = 19;
inline constexpr std::int16_t kCloseWindow = 12;
inline constexpr std::int16_t kCloseFile = 23;
inline constexpr std::int16_t kFinalClose = 16;
}  // namespace sp2_code

inline constexpr std::string_view kPanelFileName = "HH_QUORVELIN.pan";

// Code 1: the panel file's name, blank-padded.
struct OpenBlock {
  char file_name[80];

  void set(std::string_view name) {
    std::memset(file_name, ' ', sizeof(file_name));
    std::memcpy(file_name, name.data(), name.size() < 80 ? name.size() : 80);
  }
};

// Codes 12, 23 and 16. The runtime leaves its result value here as well.
struct CloseBlock {
  char result[2];
  char reserved[14];
};

// The control part of a conversation (170 bytes): the key, the panel names and the flags.
struct ConversationControl {
  char key_code[2];       // 16-bit key or event code, host order
  char panel_name[8];     // panel to show; zero bytes: the panel already on the window
  char key_panel[8];      // panel on which the key was pressed
  char first_display[1];  // 'y' on the first conversation of a screen call
  char cursor_field[16];  // input field to put the cursor on; zero bytes: where it was
  char reserved[135];

  std::int16_t key() const {
    std::int16_t k;
    std::memcpy(&k, key_code, sizeof(k));
    return k;
  }
  void set_key(std::int16_t k) { std::memcpy(key_code, &k, sizeof(k)); }
  void set_panel(std::string_view name) {
    std::memset(panel_name, ' ', sizeof(panel_name));
    std::memcpy(panel_name, name.data(), name.size() < 8 ? name.size() : 8);
  }
  void set_key_panel(std::string_view name) {
    std::memset(key_panel, ' ', sizeof(key_panel));
    std::memcpy(key_panel, name.data(), name.size() < 8 ? name.size() : 8);
  }
  void set_cursor_field(std::string_view name) {
    std::memset(cursor_field, 0, sizeof(cursor_field));
    if (!name.empty()) std::memcpy(cursor_field, name.data(), name.size() < 16 ? name.size() : 16);
  }
  // Names without their blank or zero padding.
  std::string_view panel() const { return trimmed(panel_name); }
  std::string_view key_panel_name() const { return trimmed(key_panel); }
  std::string_view cursor_field_name() const { return trimmed(cursor_field); }

 private:
  template <std::size_t N>
  static std::string_view trimmed(const char (&name)[N]) {
    std::size_t n = N;
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
    return std::string_view(name, n);
  }
};
static_assert(sizeof(ConversationControl) == 170);

// A panel's conversation block: control part, field-value area of `Area` characters and two
// per-field arrays of `Fields` bytes (edited flags and display attributes).
template <std::size_t Area, std::size_t Fields>
struct ConversationBlock {
  static constexpr std::size_t area = Area;
  static constexpr std::size_t fields = Fields;
  ConversationControl control;
  char values[Area];
  char field_edited[Fields];
  char field_attributes[Fields];

  // Control part and both per-field arrays to zero bytes, the panel name set, first display.
  void prepare(std::string_view panel) {
    std::memset(&control, 0, sizeof(control));
    control.set_panel(panel);
    control.first_display[0] = 'y';
    std::memset(field_edited, 0, Fields);
    std::memset(field_attributes, 0, Fields);
  }
  void clear_values() { std::memset(values, 0, Area); }
  bool is_first_display() const { return control.first_display[0] == 'y'; }
  void end_first_display() { control.first_display[0] = '\0'; }
};

// The bytes of a block, as sp2 takes it.
template <typename Block>
std::span<char> block_bytes(Block& block) {
  return std::span<char>(reinterpret_cast<char*>(&block), sizeof(Block));
}

}  // namespace quorvelin
