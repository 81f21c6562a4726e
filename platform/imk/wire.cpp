/*
 * Encodes and decodes the byte messages passed between client and server. A Writer appends
 * little-endian integers, doubles as their bit pattern, and length-prefixed text to a growing
 * string, and a Reader consumes the same layout from a view. Once a read runs short the Reader
 * stays failed, so a chain of reads needs one check at its end. Each record writer emits its
 * fields in exactly the order its paired reader expects, and the readers reject values the writers
 * never produce.
 */
#include "platform/imk/wire.h"

#include <bit>
#include <cstdint>

#include "platform/text.h"

namespace platform::imk::wire {
namespace {

// Values of the hello's unicode byte; Unknown stands for a supports_unicode that holds no value.
enum class Unicode : std::uint8_t { No = 0, Yes = 1, Unknown = 2 };

// Least significant byte first on any host; a u16 of 0x1234 becomes 0x34 then 0x12.
template <typename T>
void append_little_endian(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }
}

// Callers pass exactly sizeof(T) bytes that take already checked. Each char is made unsigned first
// so a byte such as 0xff does not sign-extend into the higher bits.
template <typename T>
T read_little_endian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return static_cast<T>(value);
}

}  // namespace

std::string socket_file_name(std::string_view connection_name) {
  return std::string(connection_name) + ".imk";
}

std::string lock_file_name(std::string_view connection_name) {
  return std::string(connection_name) + ".imk.lock";
}

Writer& Writer::u8(std::uint8_t value) {
  bytes_.push_back(static_cast<char>(value));
  return *this;
}

Writer& Writer::u16(std::uint16_t value) {
  append_little_endian(bytes_, value);
  return *this;
}

Writer& Writer::u32(std::uint32_t value) {
  append_little_endian(bytes_, value);
  return *this;
}

Writer& Writer::u64(std::uint64_t value) {
  append_little_endian(bytes_, value);
  return *this;
}

Writer& Writer::f64(double value) { return u64(std::bit_cast<std::uint64_t>(value)); }

// Length first as a u32, then the raw bytes with no terminator, so "ab" becomes 02 00 00 00 'a'
// 'b'.
Writer& Writer::text(std::string_view value) {
  u32(static_cast<std::uint32_t>(value.size()));
  bytes_.append(value);
  return *this;
}

// Hands out the first size bytes and drops them from the view. ok_ is sticky: after one short read
// every later take fails, even when enough bytes remain.
bool Reader::take(std::size_t size, std::string_view& out) {
  if (!ok_ || bytes_.size() < size) {
    ok_ = false;
    return false;
  }
  out = bytes_.substr(0, size);
  bytes_.remove_prefix(size);
  return true;
}

bool Reader::u8(std::uint8_t& value) {
  std::string_view bytes;
  if (!take(1, bytes)) return false;
  value = static_cast<std::uint8_t>(bytes[0]);
  return true;
}

bool Reader::u16(std::uint16_t& value) {
  std::string_view bytes;
  if (!take(2, bytes)) return false;
  value = read_little_endian<std::uint16_t>(bytes);
  return true;
}

bool Reader::u32(std::uint32_t& value) {
  std::string_view bytes;
  if (!take(4, bytes)) return false;
  value = read_little_endian<std::uint32_t>(bytes);
  return true;
}

bool Reader::i32(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!u32(raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

bool Reader::u64(std::uint64_t& value) {
  std::string_view bytes;
  if (!take(8, bytes)) return false;
  value = read_little_endian<std::uint64_t>(bytes);
  return true;
}

bool Reader::f64(double& value) {
  std::uint64_t raw = 0;
  if (!u64(raw)) return false;
  value = std::bit_cast<double>(raw);
  return true;
}

// Bad UTF-8 does not fail the read; it only sets invalid_text_ and the bytes are still stored. A
// length larger than what remains fails through take.
bool Reader::text(std::string& value) {
  std::uint32_t size = 0;
  std::string_view bytes;
  if (!u32(size) || !take(size, bytes)) return false;
  if (!text::is_valid_utf8(bytes)) invalid_text_ = true;
  value.assign(bytes);
  return true;
}

// An underline past Thick fails the whole reader, not just this field.
bool Reader::marked_style(MarkedTextStyle& value) {
  std::uint8_t underline = 0;
  if (!u8(underline)) return false;
  if (underline > static_cast<std::uint8_t>(Underline::Thick)) {
    ok_ = false;
    return false;
  }
  value.underline = static_cast<Underline>(underline);
  return true;
}

void write_client_info(Writer& writer, const ClientInfo& info) {
  // An empty optional becomes Unknown (2), true becomes Yes (1) and false becomes No (0).
  Unicode unicode = !info.supports_unicode ? Unicode::Unknown
                    : *info.supports_unicode ? Unicode::Yes
                                             : Unicode::No;
  // Field order: path, bundle identifier, word width, unicode, keyboard override, candidates.
  writer.text(info.application_path)
      .text(info.bundle_identifier)
      .u8(static_cast<std::uint8_t>(info.word_width))
      .u8(static_cast<std::uint8_t>(unicode))
      .u8(info.can_override_keyboard ? 1 : 0)
      .u8(info.wants_candidates ? 1 : 0);
}

bool read_client_info(Reader& reader, ClientInfo& info) {
  std::uint8_t width = 0, unicode = 0, override_keyboard = 0;
  if (!reader.text(info.application_path) || !reader.text(info.bundle_identifier) ||
      !reader.u8(width) || !reader.u8(unicode) || !reader.u8(override_keyboard)) {
    return false;
  }
  // A width of 16 or a unicode byte of 3 returns false but leaves the reader's own ok_ state
  // untouched.
  if ((width != 32 && width != 64) || unicode > static_cast<std::uint8_t>(Unicode::Unknown) ||
      override_keyboard > 1) {
    return false;
  }
  info.word_width = width;
  // Cleared first so an info reused from an earlier read does not keep an old answer.
  info.supports_unicode.reset();
  if (unicode != static_cast<std::uint8_t>(Unicode::Unknown)) {
    info.supports_unicode = unicode == static_cast<std::uint8_t>(Unicode::Yes);
  }
  info.can_override_keyboard = override_keyboard == 1;
  std::uint8_t candidates = 0;
  // The candidates byte is optional: a hello ending after the override byte reads as no
  // candidates, while a present byte of 2 or more is malformed.
  if (!reader.at_end() && (!reader.u8(candidates) || candidates > 1)) return false;
  info.wants_candidates = candidates == 1;
  return true;
}

void write_candidate_page(Writer& writer, const CandidatePage& page) {
  writer.u32(static_cast<std::uint32_t>(page.page))
      .u32(static_cast<std::uint32_t>(page.total))
      .u32(static_cast<std::uint32_t>(page.candidates.size()));
  for (const Candidate& candidate : page.candidates) {
    writer.text(candidate.text).text(candidate.label).text(candidate.comment);
  }
}

bool read_candidate_page(Reader& reader, CandidatePage& page) {
  std::uint32_t number = 0, total = 0, count = 0;
  // Page and total arrive as u32 but are stored as int, so anything above INT32_MAX, such as
  // 0x80000000, is rejected.
  if (!reader.u32(number) || !reader.u32(total) || !reader.u32(count) ||
      number > INT32_MAX || total > INT32_MAX) {
    return false;
  }
  // Reset before appending so a reused page keeps no earlier candidates; after a failure it holds
  // only the candidates read so far.
  page = {};
  page.page = static_cast<int>(number);
  page.total = static_cast<int>(total);
  // As for menus: a count the payload cannot hold fails at the first missing candidate.
  for (std::uint32_t i = 0; i < count; ++i) {
    Candidate candidate;
    if (!reader.text(candidate.text) || !reader.text(candidate.label) ||
        !reader.text(candidate.comment)) {
      return false;
    }
    page.candidates.push_back(std::move(candidate));
  }
  return true;
}

void write_menu(Writer& writer, const std::vector<MenuItem>& items) {
  writer.u32(static_cast<std::uint32_t>(items.size()));
  for (const MenuItem& item : items) {
    // Same field order as read_menu, which also expects enabled and separator as 0 or 1.
    writer.i32(item.tag)
        .text(item.title)
        .i32(item.state)
        .text(item.key_equivalent)
        .u64(item.key_modifiers)
        .u8(item.enabled ? 1 : 0)
        .u8(item.separator ? 1 : 0);
  }
}

bool read_menu(Reader& reader, std::vector<MenuItem>& items) {
  std::uint32_t count = 0;
  if (!reader.u32(count)) return false;
  items.clear();
  // Nothing is reserved for the count: a count the payload cannot hold fails at the first
  // item that is missing.
  for (std::uint32_t i = 0; i < count; ++i) {
    MenuItem item;
    std::uint8_t enabled = 0, separator = 0;
    // An enabled or separator byte other than 0 or 1 rejects the whole menu.
    if (!reader.i32(item.tag) || !reader.text(item.title) || !reader.i32(item.state) ||
        !reader.text(item.key_equivalent) || !reader.u64(item.key_modifiers) ||
        !reader.u8(enabled) || !reader.u8(separator) || enabled > 1 || separator > 1) {
      return false;
    }
    item.enabled = enabled == 1;
    item.separator = separator == 1;
    items.push_back(std::move(item));
  }
  return true;
}

}  // namespace platform::imk::wire
