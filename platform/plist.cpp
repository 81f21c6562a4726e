/*
 * Holds property-list values in memory, converts between their types, reads them through libplist
 * and writes them back as XML with its own writer. Reading runs in two stages:
 * refusal_before_parsing() screens the raw bytes with the NUL and shape checks, then libplist
 * builds its node tree and from_node() copies it into Value recursively. Writing never touches
 * libplist: write_value() walks the Value and appends tab-indented XML to one string, which
 * save_atomic() hands to files::write_atomic. Dictionary is a vector of key/value pairs searched
 * linearly, so key order survives a read and write round trip.
 */
#include "platform/plist.h"

#include <plist/plist.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "platform/files.h"
#include "platform/plist_nul_check.h"
#include "platform/plist_shape_check.h"

namespace platform::plist {

// ---- Dictionary ---------------------------------------------------------------------------

const Value* Dictionary::find(std::string_view key) const {
  // Linear scan; the first matching key wins, though set() never lets a key appear twice.
  for (const auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

Value* Dictionary::find(std::string_view key) {
  for (auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

// An existing key keeps its position and only its value is replaced; a new key goes to the end.
void Dictionary::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// Removes the matching entry and shifts later entries down, keeping their order; false when the
// key is absent.
bool Dictionary::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool Dictionary::operator==(const Dictionary& other) const {
  // Key order is kept for writing but does not make two dictionaries different.
  if (size() != other.size()) return false;
  // With equal sizes and unique keys, finding every one of our keys in `other` with an equal value
  // proves the same key set.
  for (const auto& [k, v] : entries_) {
    const Value* theirs = other.find(k);
    if (!theirs || !(*theirs == v)) return false;
  }
  return true;
}

// ---- Value conversions --------------------------------------------------------------------

namespace {

// Converts a whole string to an integer, or nullopt; leading whitespace is accepted because
// strtoll and strtod skip it, but any trailing character fails both paths.
std::optional<std::int64_t> parse_integer(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text was a base-10 integer, e.g. "42" gives 42.
  if (end && *end == '\0') {
    // A whole integer out of range has no value; the reader's default applies.
    if (errno == ERANGE) return std::nullopt;
    return v;
  }
  // "1.5" and the like: take the number's integer part, as a numeric string would convert.
  // 2^63 itself is out of range, and is exactly what INT64_MAX turns into as a double.
  constexpr double kLimit = 9223372036854775808.0;
  errno = 0;
  double d = std::strtod(text.c_str(), &end);
  // The double path truncates toward zero: "1.5" gives 1, "-2.9" gives -2, "1e3" gives 1000; "abc"
  // fails both parses.
  if (errno == 0 && end && *end == '\0' && std::isfinite(d) && d >= -kLimit && d < kLimit) {
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

// A bool gives 0 or 1, a double is truncated toward zero, a string goes through parse_integer;
// data, dates, containers and null give nullopt.
std::optional<std::int64_t> Value::integer_value() const {
  if (auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
  if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&storage_)) {
    if (!std::isfinite(*d)) return std::nullopt;
    // This bound is slightly inside ±2^63 (about 9.223e18), so the cast below always receives a
    // value within range.
    if (*d >= 9.2e18 || *d <= -9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(*d);
  }
  if (auto* s = std::get_if<std::string>(&storage_)) return parse_integer(*s);
  return std::nullopt;
}

// Strings must parse completely as a double; "2.5x" and "" give nullopt.
std::optional<double> Value::real_value() const {
  if (auto* d = std::get_if<double>(&storage_)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(&storage_)) {
    char* end = nullptr;
    double d = std::strtod(s->c_str(), &end);
    // The empty check is needed because strtod on "" leaves `end` at the terminator, which would
    // otherwise pass as 0.0.
    if (!s->empty() && end && *end == '\0') return d;
  }
  return std::nullopt;
}

// Only the first character of a word is examined, so "yes", "Yellow" and "t" all read as true.
std::optional<bool> Value::bool_value() const {
  if (auto* b = std::get_if<bool>(&storage_)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&storage_)) return *i != 0;
  if (auto* d = std::get_if<double>(&storage_)) return *d != 0.0;
  if (auto* s = std::get_if<std::string>(&storage_)) {
    // Strings read the way a settings reader takes them: yes/true words or a non-zero number.
    if (s->empty()) return std::nullopt;
    char c = (*s)[0];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
    if (c == 'N' || c == 'n' || c == 'F' || c == 'f') return false;
    // Numeric strings go through parse_integer, so "2" is true and "0.5" truncates to 0 and is
    // false.
    if (auto i = parse_integer(*s)) return *i != 0;
    // A non-empty string that is neither a word nor a number, such as "abc", reads as false rather
    // than nullopt.
    return false;
  }
  return std::nullopt;
}

std::optional<std::string> Value::string_value() const {
  if (auto* s = std::get_if<std::string>(&storage_)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&storage_)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&storage_)) return std::string(*b ? "1" : "0");
  if (auto* d = std::get_if<double>(&storage_)) {
    char buffer[64];
    // Seventeen significant digits let the text round-trip to the same double, e.g. 0.1 becomes
    // "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", *d);
    return std::string(buffer);
  }
  return std::nullopt;
}

// ---- Reading (libplist) -------------------------------------------------------------------

namespace {

constexpr int kMaxDepth = 64;  // a hostile file cannot recurse us off the stack

// Converts one libplist node and its subtree; any unsupported or refused node anywhere makes the
// whole result nullopt.
std::optional<Value> from_node(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Negative integers are stored in two's complement.
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      // By pointer and length: plist_get_string_val aborts on a NUL inside the text.
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // A string node without text reads as an empty string rather than a failure.
      if (!text) return Value(std::string());
      std::string_view view(text, length);
      // A NUL inside a string refuses the entire list, not just this value.
      if (view.find('\0') != std::string_view::npos) return std::nullopt;
      return Value(std::string(view));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
      // The copy into `data` is made before the libplist buffer is released.
      std::free(bytes);
      return Value(std::move(data));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Microseconds become the fractional part, e.g. sec 10 and usec 500000 give 10.5.
      return Value(Date{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      Array array;
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        auto item = from_node(plist_array_get_item(node, i), depth + 1);
        // One failing element fails the whole array, and with it the whole parse.
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return Value(std::move(array));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (it) {
        // Keys have no length-aware getter in libplist; parse() has refused every list whose
        // keys could hold a NUL, the one thing that makes this getter abort.
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, it, &key, &child);
        // A null key ends the iteration early; the dictionary built so far is returned.
        if (!key) break;
        std::string name = key;
        std::free(key);
        auto item = from_node(child, depth + 1);
        // The iterator is released on this early return as well as on the normal one below.
        if (!item) {
          std::free(it);
          return std::nullopt;
        }
        // Duplicate keys in the file collapse through set(): the later value wins, at the first
        // key's position.
        dict.set(std::move(name), std::move(*item));
      }
      std::free(it);
      return Value(std::move(dict));
    }
    // Any other node type makes the whole parse fail.
    default:
      return std::nullopt;
  }
}

}  // namespace

namespace {

// Why `bytes` cannot be parsed before libplist sees them; no error when they may be.
std::error_code refusal_before_parsing(std::string_view bytes) {
  // The upper bound exists because plist_from_memory takes a 32-bit length, to which
  // parse_unchecked narrows the size.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
    return files::Refusal::NotPropertyList;
  }
  // The NUL check runs first; only lists without possible NULs reach the shape measurement.
  if (may_hold_nul_in_string(bytes)) return files::Refusal::NotPropertyList;
  switch (check_shape(bytes)) {
    case Shape::Acceptable: return {};
    case Shape::TooDeep: return files::Refusal::NestedTooDeeply;
    case Shape::TooLarge: return files::Refusal::TooManyObjects;
    case Shape::Unreadable: break;
  }
  return files::Refusal::NotPropertyList;
}

std::optional<Value> parse_unchecked(std::string_view bytes) {
  plist_t root = nullptr;
  // Callers must have run refusal_before_parsing, which keeps the size within uint32_t and screens
  // out NULs and oversized shapes.
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  auto value = from_node(root, 0);
  // The libplist tree is freed whether or not conversion succeeded, since `value` no longer refers
  // to it.
  plist_free(root);
  return value;
}

}  // namespace

// An empty error_code is false, so any refusal becomes nullopt here.
std::optional<Value> parse(std::string_view bytes) {
  if (refusal_before_parsing(bytes)) return std::nullopt;
  return parse_unchecked(bytes);
}

std::optional<Value> read_file(const std::filesystem::path& path, std::error_code& error) {
  auto bytes = files::read_file(path, error, files::kMaxSettingsBytes);
  if (!bytes) return std::nullopt;
  // The assignment stores the refusal in `error` and its truth value decides the early return.
  if ((error = refusal_before_parsing(*bytes))) return std::nullopt;
  auto value = parse_unchecked(*bytes);
  // Bytes that passed every check but still failed to convert report NotPropertyList.
  if (!value) error = files::Refusal::NotPropertyList;
  return value;
}

// ---- Writing (our own XML writer, so key order and negative integers come out right) -------

namespace {

// Only the three characters that matter in element text are escaped, e.g. "a<b" becomes "a&lt;b";
// quotes pass through unchanged.
void append_escaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t special = text.find_first_of("&<>");
    out += text.substr(0, special);
    if (special == std::string_view::npos) return;
    switch (text[special]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      default: out += "&gt;"; break;
    }
    text.remove_prefix(special + 1);
  }
}

// Each three bytes become four characters; an empty Data writes nothing.
void append_base64(std::string& out, const Data& data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", e.g. 0x4D gives "TQ==".
  if (i + 1 == data.size()) {
    unsigned v = data[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

std::string format_date(const Date& date) {
  // Property-list dates count from 2001-01-01, 978307200 seconds after the Unix epoch.
  std::time_t unix_time = static_cast<std::time_t>(std::floor(date.seconds)) + 978307200;
  std::tm tm {};
  gmtime_r(&unix_time, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

// Written straight into `out`: states are written for every page a window shows.
void write_value(std::string& out, const Value& value, int indent) {
  // Each nesting level adds one tab; the opening line of this value is padded here, the closing
  // tag of a container separately.
  const auto pad = static_cast<std::size_t>(indent);
  out.append(pad, '\t');
  const auto& storage = value.storage();
  // A null Value is written as an empty string, so it reads back as "" rather than null.
  if (std::holds_alternative<std::monostate>(storage)) {
    out += "<string></string>\n";
  } else if (auto* b = std::get_if<bool>(&storage)) {
    out += *b ? "<true/>\n" : "<false/>\n";
  } else if (auto* i = std::get_if<std::int64_t>(&storage)) {
    char buffer[24];
    // 24 characters hold any int64_t, whose longest form ("-9223372036854775808") is 20.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, *i);
    out += "<integer>";
    out.append(buffer, written.ptr);
    out += "</integer>\n";
  } else if (auto* d = std::get_if<double>(&storage)) {
    // As "%.17g" writes it (to_chars with a precision is printf's conversion).
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, *d, std::chars_format::general, 17);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    out += "<real>";
    out += text;
    // Keep a real recognisable as one when it reads back.
    if (text.find_first_of(".eEn") == std::string_view::npos) out += ".0";
    out += "</real>\n";
  } else if (auto* s = std::get_if<std::string>(&storage)) {
    out += "<string>";
    append_escaped(out, *s);
    out += "</string>\n";
  } else if (auto* data = std::get_if<Data>(&storage)) {
    out += "<data>";
    append_base64(out, *data);
    out += "</data>\n";
  } else if (auto* date = std::get_if<Date>(&storage)) {
    out += "<date>" + format_date(*date) + "</date>\n";
  } else if (auto* array = std::get_if<Array>(&storage)) {
    // The tabs before this tag were already written above, so the self-closing form only needs the
    // tag.
    if (array->empty()) {
      out += "<array/>\n";
      return;
    }
    out += "<array>\n";
    for (const auto& item : *array) write_value(out, item, indent + 1);
    out.append(pad, '\t');
    out += "</array>\n";
  } else if (auto* dict = std::get_if<Dictionary>(&storage)) {
    if (dict->empty()) {
      out += "<dict/>\n";
      return;
    }
    out += "<dict>\n";
    for (const auto& [key, item] : dict->entries()) {
      // Keys are padded one level deeper than the dict tag; the value pads itself through the
      // recursive call at indent + 1.
      out.append(pad + 1, '\t');
      out += "<key>";
      append_escaped(out, key);
      out += "</key>\n";
      write_value(out, item, indent + 1);
    }
    out.append(pad, '\t');
    out += "</dict>\n";
  }
}

}  // namespace

// The value sits directly under <plist> without extra indentation.
std::string to_xml(const Value& value) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  write_value(out, value, 0);
  out += "</plist>\n";
  return out;
}

// The whole document is built in memory before anything is written.
bool save_atomic(const std::filesystem::path& path, const Value& value, std::error_code& error) {
  return files::write_atomic(path, to_xml(value), error);
}

}  // namespace platform::plist
