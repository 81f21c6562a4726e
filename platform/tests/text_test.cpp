/*
 * Tests the strict text conversions. It checks round trips of the same characters through GB18030
 * and both UTF-16 byte orders, and that invalid or unmappable input is refused. It also checks
 * that a reused converter keeps no state from a failed conversion, that byte-order marks are
 * detected, which encoding decode_to_utf8 picks, and that UTF-8 is cut only at character
 * boundaries.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform::text {
namespace {

// U+4E2D 中, U+20000 𠀀 (four bytes in GB18030 and UTF-8), U+0080 (four bytes in GB18030).
constexpr std::string_view kUtf8 = "\xE4\xB8\xAD" "\xF0\xA0\x80\x80" "\xC2\x80" "a";
// Each constant spells the characters of kUtf8 in one encoding; the round-trip suite checks both
// directions against these fixed bytes.
constexpr std::string_view kGb18030 = "\xD6\xD0" "\x95\x32\x82\x36" "\x81\x30\x81\x30" "a";
// The UTF-16 views are built with an explicit length of 10 because they hold zero bytes, at which
// a view made from the literal alone would stop.
constexpr std::string_view kUtf16BE = std::string_view("\x4E\x2D" "\xD8\x40\xDC\x00" "\x00\x80" "\x00" "a", 10);
constexpr std::string_view kUtf16LE = std::string_view("\x2D\x4E" "\x40\xD8\x00\xDC" "\x80\x00" "a" "\x00", 10);

// Pairs an encoding with the bytes kUtf8 must become in it.
struct RoundTrip {
  Encoding encoding;
  std::string_view bytes;
};

class RoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, ConvertsBothWays) {
  const auto& param = GetParam();
  // Encoding and decoding are each checked against the fixed bytes rather than against each
  // other's output, so one wrong direction cannot hide the other.
  auto encoded = from_utf8(kUtf8, param.encoding);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded, param.bytes);
  auto decoded = to_utf8(param.bytes, param.encoding);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, kUtf8);
}

// Gbk is left out because kUtf8 holds a character it cannot encode, as the next test shows.
INSTANTIATE_TEST_SUITE_P(Encodings, RoundTripTest,
                         testing::Values(RoundTrip{Encoding::Gb18030, kGb18030},
                                         RoundTrip{Encoding::Utf16BE, kUtf16BE},
                                         RoundTrip{Encoding::Utf16LE, kUtf16LE}));

TEST(TextTest, GbkCannotHoldFourByteCharacters) {
  EXPECT_EQ(from_utf8("\xE4\xB8\xAD", Encoding::Gbk), std::optional<std::string>("\xD6\xD0"));
  // An unmappable character yields nullopt, not a replacement or a dropped character.
  EXPECT_FALSE(from_utf8("\xF0\xA0\x80\x80", Encoding::Gbk));
}

// The Utf8 cases convert UTF-8 to UTF-8, which convert answers without iconv, so they rest on
// is_valid_utf8 alone; the other cases are refused by iconv.
TEST(TextTest, InvalidInputIsAnError) {
  struct Case {
    std::string_view bytes;
    Encoding from;
  } cases[] = {
      {"\xE4\xB8", Encoding::Utf8},                 // truncated sequence
      {"\xC0\x80", Encoding::Utf8},                 // overlong
      {"\xED\xA0\x80", Encoding::Utf8},             // surrogate
      {"\xD6", Encoding::Gb18030},                  // lone lead byte
      {"\x95\x32\x82", Encoding::Gb18030},          // cut four-byte sequence
      {"\xD6\x7F", Encoding::Gb18030},              // invalid trail byte
      {std::string_view("\xD8\x40", 2), Encoding::Utf16BE},  // lone high surrogate
      {std::string_view("\x4E", 1), Encoding::Utf16BE},      // odd length
  };
  for (const auto& c : cases) {
    // Printing the bytes tells which case failed.
    EXPECT_FALSE(to_utf8(c.bytes, c.from)) << testing::PrintToString(std::string(c.bytes));
  }
}

// Converters are reused: one that failed half-way, in whatever state, leaves the next
// conversion of the same pair, on this thread or another, exact.
TEST(TextTest, AFailedConversionLeavesTheNextOneExact) {
  // Each input stops the converter at a different point: inside a four-byte sequence, after a lone
  // lead byte, or at a bad trail byte.
  const std::string_view failing[] = {"\x95\x32\x82", "\xD6", "\xD6\x7F"};
  for (std::string_view bad : failing) {
    EXPECT_FALSE(to_utf8(bad, Encoding::Gb18030));
    // A valid conversion right after a failure must be exact, which relies on Converters::get
    // resetting a reused converter.
    EXPECT_EQ(to_utf8(kGb18030, Encoding::Gb18030), std::optional<std::string>(kUtf8));
    // A valid prefix followed by a bad tail must still fail as a whole.
    EXPECT_FALSE(to_utf8(std::string(kGb18030) + std::string(bad), Encoding::Gb18030));
    // The opposite direction uses a second converter from the same thread's table.
    EXPECT_EQ(from_utf8(kUtf8, Encoding::Gb18030), std::optional<std::string>(kGb18030));
  }
  std::optional<std::string> elsewhere;
  // A new thread gets its own thread_local Converters, so this conversion opens a fresh converter.
  std::thread([&] { elsewhere = to_utf8(kGb18030, Encoding::Gb18030); }).join();
  EXPECT_EQ(elsewhere, std::optional<std::string>(kUtf8));
}

TEST(TextTest, DetectsByteOrderMarks) {
  EXPECT_EQ(detect_bom("\xEF\xBB\xBFx").encoding, Encoding::Utf8);
  EXPECT_EQ(detect_bom("\xEF\xBB\xBFx").length, 3u);
  EXPECT_EQ(detect_bom("\xFF\xFEx").encoding, Encoding::Utf16LE);
  EXPECT_EQ(detect_bom("\xFE\xFFx").encoding, Encoding::Utf16BE);
  EXPECT_FALSE(detect_bom("abc").encoding);
  // For empty input, length stays at its default of 0.
  EXPECT_EQ(detect_bom("").length, 0u);
}

TEST(TextTest, DecodeToUtf8PicksTheEncoding) {
  // The mark wins, and its two bytes are dropped before the rest is read as UTF-16BE.
  EXPECT_EQ(decode_to_utf8("\xFE\xFF\x4E\x2D"), std::optional<std::string>("\xE4\xB8\xAD"));
  EXPECT_EQ(decode_to_utf8("\xE4\xB8\xAD"), std::optional<std::string>("\xE4\xB8\xAD"));
  // Bytes that are not valid UTF-8 and carry no mark are read as GB18030.
  EXPECT_EQ(decode_to_utf8("\xD6\xD0"), std::optional<std::string>("\xE4\xB8\xAD"));
  // A lone lead byte fits neither UTF-8 nor GB18030, so the result is nullopt.
  EXPECT_FALSE(decode_to_utf8("\xD6"));
}

TEST(TextTest, Utf8PrefixStopsAtCharacterBoundaries) {
  std::string_view text = "a\xE4\xB8\xAD" "b";
  EXPECT_EQ(utf8_prefix(text, 10), text);
  EXPECT_EQ(utf8_prefix(text, 4), "a\xE4\xB8\xAD");
  // With a bound of 3, bytes 3 and 2 are continuation bytes, so the cut steps back to byte 1 and
  // keeps only "a".
  EXPECT_EQ(utf8_prefix(text, 3), "a");
  EXPECT_EQ(utf8_prefix(text, 1), "a");
  EXPECT_EQ(utf8_prefix(text, 0), "");
}

}  // namespace
}  // namespace platform::text
