/*
 * Turns a payload into a dictionary and reads typed values from it. parsePayload tries the fast
 * flat reader first and falls back to the full plist parser. The read helpers look up one key and
 * answer nullopt when it is absent or holds another type. KEPSGetRGBColor turns six hex digits
 * into components between 0 and 1.
 */
#include "candidatewindow/protocol/payload_values.h"

#include "candidatewindow/protocol/flat_payload.h"

namespace kepcandidate {

namespace {

// Either letter case is accepted; any other character gives -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<platform::plist::Dictionary> parsePayload(std::string_view payload) {
  // The flat reader declines anything outside its layout, so only a present result is final.
  if (std::optional<platform::plist::Dictionary> flat = readFlatPayload(payload)) return flat;
  std::optional<platform::plist::Value> value = platform::plist::parse(payload);
  // A payload that does not parse, or whose top level is not a dictionary, gives nullopt.
  if (!value || !value->is_dictionary()) return std::nullopt;
  return *value->as_dictionary();
}

std::optional<std::int32_t> readInt32(const platform::plist::Dictionary& dictionary,
                                      std::string_view key) {
  const platform::plist::Value* value = dictionary.find(key);
  if (value == nullptr) return std::nullopt;
  std::optional<std::int64_t> number = value->integer_value();
  if (!number) return std::nullopt;
  // Going through uint32 keeps the low 32 bits, so the value wraps into the int32 range. For
  // example, 4294967295 becomes -1 and 2147483648 becomes INT32_MIN.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
}

std::optional<bool> readBool(const platform::plist::Dictionary& dictionary, std::string_view key) {
  const platform::plist::Value* value = dictionary.find(key);
  // The answer for a value of another type comes from bool_value.
  return value != nullptr ? value->bool_value() : std::nullopt;
}

std::optional<std::string> readString(const platform::plist::Dictionary& dictionary,
                                      std::string_view key) {
  const platform::plist::Value* value = dictionary.find(key);
  // A key holding a non-string value gives nullopt, the same as a missing key.
  if (value == nullptr || value->as_string() == nullptr) return std::nullopt;
  return *value->as_string();
}

std::optional<RgbColour> KEPSGetRGBColor(std::string_view text) {
  // Only the first six characters are read, and anything after them is ignored. For example,
  // "FF8000" gives 1.0, about 0.502 and 0.
  if (text.size() < 6) return std::nullopt;
  int components[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit(text[static_cast<std::size_t>(2 * i)]);
    const int low = hex_digit(text[static_cast<std::size_t>(2 * i + 1)]);
    if (high < 0 || low < 0) return std::nullopt;
    components[i] = high * 16 + low;
  }
  return RgbColour{components[0] / 255.0, components[1] / 255.0, components[2] / 255.0};
}

}  // namespace kepcandidate
