// Writes the seed corpora of the fuzz targets, one folder per target, with the project's own
// writers: kep-fuzz-seeds OUT_DIR SHIPPED_RESOURCES_DIR
#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "CoreSource/user/udb_line.h"
#include "celldict/dictbuilder.h"
#include "celldict/scel_writer.h"
#include "converter/service/qcc_service.h"
#include "fuzz/fixtures/converter_fixture.h"
#include "fuzz/fixtures/engine_fixture.h"
#include "fuzz/fixtures/sentence_fixture.h"
#include "fuzz/fuzz_support.h"
#include "platform/gfx/surface.h"
#include "platform/notify.h"
#include "platform/plist.h"
#include "platform/port_frame.h"
#include "platform/testing/hostile_plists.h"
#include "tools/kep-tavgen/word_library_writer.h"
#include "writers/system_dictionary.h"

namespace fs = std::filesystem;

namespace {

// main sets both before any seeding. seed writes under out_dir, and shipped_file reads from
// shipped.
fs::path out_dir;
fs::path shipped;

// Exits with status 1 at the first seed that cannot be made; folders already written stay on disk.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "kep-fuzz-seeds: %s\n", what.c_str());
  std::exit(1);
}

// Input N of a target becomes OUT_DIR/target/seed-N. The folder is created if needed, and a file
// of the same name is replaced.
void seed(const std::string& target, const std::vector<std::string>& inputs) {
  fs::path folder = out_dir / target;
  fs::create_directories(folder);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!fuzz::write_file(folder / ("seed-" + std::to_string(i)), inputs[i])) fail("cannot write " + target);
  }
}

// An empty read stands for a missing file, so a shipped file that exists but is empty also ends
// the run.
std::string shipped_file(const std::string& name) {
  std::string bytes = fuzz::read_file(shipped / name);
  if (bytes.empty()) fail("missing shipped file " + name);
  return bytes;
}

// libplist writes the binary form of what our writer wrote as XML.
std::string binary_plist(const std::string& xml) {
  // libplist parses our XML and writes it back out as binary; if it cannot parse the XML, the run
  // ends. The buffer from plist_to_bin is copied and then freed with free.
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  if (!root) fail("libplist cannot read our XML");
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  std::string binary(bytes, length);
  std::free(bytes);
  return binary;
}

// The measure against libplist: lists whose counts stand behind every integer marker, 0x10 to
// 0x1F, in arrays, sets, dictionaries, strings and data, with offsets and references of several
// widths; and lists our writer and libplist wrote.
void plist_measure_seeds(const std::string& xml, const std::string& binary,
                         const std::string& settings) {
  using platform::testing_support::binary_list;
  using platform::testing_support::big_endian;
  using platform::testing_support::wide_counted;
  std::vector<std::string> inputs{xml, binary, settings};
  // One crafted list for each integer marker from 0x10 to 0x1F, sixteen in all, added after the
  // three written lists.
  for (unsigned marker = 0x10; marker <= 0x1F; ++marker) {
    // 1, 2 or 3 bytes; three where the counts are long enough to need them.
    const int width = (marker & 0xF) >= 6 ? 3 : 1 + static_cast<int>(marker % 3);
    // The count field is 2 to the power of the nibble bytes long, and only its last count_width
    // bytes (at most 8) carry the count. Nibble 4, for example, gives 16 bytes: 8 zero bytes, then
    // the 3 written by big_endian in 8 bytes.
    const int count_width = std::min(1 << (marker & 0xF), 8);
    const std::string text(3, 'x');
    std::string counted_text{static_cast<char>(0x5F), static_cast<char>(marker)};
    counted_text += std::string((1 << (marker & 0xF)) - count_width, '\0') + big_endian(3, count_width) + text;
    // The data entry is a copy of the counted string that differs only in its first byte.
    std::string counted_data = counted_text;
    counted_data[0] = static_cast<char>(0x4F);
    // The marker goes on the three wide_counted containers, which sit next to the counted data,
    // the counted string and a single trailing byte; all of them use the width chosen above.
    inputs.push_back(binary_list({wide_counted(0xA, marker, 2, {1, 2}, width),
                                  wide_counted(0xC, marker, 1, {3}, width),
                                  wide_counted(0xD, marker, 1, {4, 5}, width), counted_data,
                                  counted_text, "\x09"},
                                 width));
  }
  seed("plist_measure", inputs);
}

void plist_seeds() {
  using namespace platform::plist;
  Dictionary inner;
  inner.set("Nested", Value(true));
  // One dictionary holds every value kind the writer has: a boolean in a nested dictionary,
  // positive and negative integers, a real, a string with markup characters, data, a date, and an
  // array holding an empty array.
  Dictionary dict;
  dict.set("PageSize", Value(9));
  dict.set("Title", Value("中文 <&>"));
  dict.set("Opacity", Value(95.5));
  dict.set("Negative", Value(-42));
  dict.set("Blob", Value(Data{0, 1, 2, 250}));
  dict.set("When", Value(Date{86400}));
  dict.set("List", Value(Array{Value("a"), Value(2), Value(Array{})}));
  dict.set("Inner", Value(inner));
  std::string xml = to_xml(Value(dict));
  std::string settings = shipped_file("imkkep.plist");
  // 200,000 levels of arrays, plain and with the depth hidden in markup.
  constexpr std::size_t kLevels = 200'000;
  const std::string head = "<?xml version=\"1.0\"?>";
  // Every repeat input stands for 200,000 openings and closings, which expand_repeats would lower
  // to fit its limit. The later ones hide array tags inside a comment, a processing instruction
  // and an attribute value, and the last one nests dictionaries with a key at each level.
  seed("plist", {xml, binary_plist(xml), settings, binary_plist(settings),
                 shipped_file("engine/Info.plist"),
                 fuzz::repeat_input(kLevels, head + "<plist>", "<array>", "</array>", "</plist>"),
                 fuzz::repeat_input(kLevels, head + "<?x > <!-- ?><plist>", "<array>", "</array>",
                                    "</plist> -->"),
                 fuzz::repeat_input(kLevels, head + "<plist>", "<array><?x </array>?>", "</array>",
                                    "</plist>"),
                 fuzz::repeat_input(kLevels, head + "<plist>", "<array a=\"</array>\">",
                                    "</array>", "</plist>"),
                 fuzz::repeat_input(kLevels, "<plist>", "<dict><key>k</key>", "</dict>",
                                    "</plist>")});
  // Besides the crafted lists, the measure target also gets our XML, its binary form and the
  // shipped settings in binary form.
  plist_measure_seeds(xml, binary_plist(xml), binary_plist(settings));
}

void double_pinyin_seeds() {
  std::vector<std::string> inputs;
  // Each of the four shipped schemes is joined with the same string of keys as the input's second
  // part.
  for (const char* name : {"ziranma", "xiaohe", "weiruan", "ziguang"}) {
    inputs.push_back(fuzz::join_parts({shipped_file(std::string("doublepinyin/") + name + ".spc"),
                                       "vsuouiyzmn;aa"}));
  }
  seed("double_pinyin_scheme", inputs);
}

void code_table_seeds() {
  seed("code_source", {fuzz::seed_code_source()});
  std::vector<std::string> inputs;
  // Code-table versions 10 and 20 each give one seed. The trailing empty string adds a fourth,
  // empty part after the three table files.
  for (int version : {10, 20}) {
    // A fresh folder for each version; it is removed at the end of the iteration, after its three
    // files have been read into the seed.
    fuzz::TempDir dir;
    std::string error;
    if (!fuzz::write_code_table(dir.path(), "t", fuzz::seed_code_source(), version, &error)) fail(error);
    inputs.push_back(fuzz::join_parts({fuzz::read_file(dir.path() / "t.pct"),
                                       fuzz::read_file(dir.path() / "t.qdb"),
                                       fuzz::read_file(dir.path() / "t.idx"), ""}));
  }
  seed("code_table", inputs);
}

void dictionary_seeds() {
  std::string version;
  seed("word_list", {mkdata::write_word_list(fuzz::seed_words(), &version)});
  fuzz::TempDir dir;
  mkdata::DictionaryReport report;
  std::string error;
  fs::path folder = dir.path() / "system.dict";
  if (!mkdata::write_system_dictionary(fuzz::seed_words(), folder, &report, &error)) fail(error);
  // The three files of the dictionary folder travel as three parts of a single input, in this
  // order.
  seed("dictionary_folder", {fuzz::join_parts({fuzz::read_file(folder / "dict.info"),
                                                fuzz::read_file(folder / "dict.db"),
                                                fuzz::read_file(folder / "dict_idx.db")})});
}

// A cell dictionary of the seed words, and one whose words share a pinyin.
void scel_seeds() {
  scel::WriterContents contents;
  contents.uid = "1234";
  contents.name = "种子";
  contents.remark = "seed";
  contents.samples = {"中国", "我们"};
  contents.version = 1700000000;
  for (const mkdata::WordListEntry& entry : fuzz::seed_words()) {
    contents.words.push_back({entry.syllables, entry.word, static_cast<float>(entry.frequency)});
  }
  std::string error;
  auto all = scel::encode_file(contents, &error);
  // The second file keeps the metadata and swaps the words for two that share the syllables zhong
  // guo but have different frequencies.
  contents.words = {{{"zhong", "guo"}, "中国", 80}, {{"zhong", "guo"}, "种果", 2.5f}};
  auto shared = scel::encode_file(contents, &error);
  if (!all || !shared) fail(error);
  seed("scel_reader", {*all, *shared});
}

void engine_table_seeds() {
  std::string error;
  auto table = mkdata::write_pinyin_table(fuzz::seed_hanzi(), &error);
  auto extension = mkdata::write_pinyin_ext_table(fuzz::seed_extension_hanzi(), &error);
  auto readings = mkdata::write_hzinfo(fuzz::seed_readings(), &error);
  // Any of the three writers failing ends the run, with whichever message is in error at that
  // point.
  if (!table || !extension || !readings) fail(error);
  // The main table and the extension table each become their own seed of pinyin_table.
  seed("pinyin_table", {*table, *extension});
  seed("hanzi_info", {fuzz::join_parts({readings->database, readings->index})});
  std::size_t lines = 0;
  seed("accessory_codes", {mkdata::write_accessory_codes(fuzz::seed_accessory_codes(), &lines)});
  seed("punct", {mkdata::write_punctuation(mkdata::default_punctuation())});
  // punct and punct_map both start from the same default punctuation file.
  seed("punct_map", {mkdata::write_punctuation(mkdata::default_punctuation())});
  // A first byte of 0 comes before vmode.txt, and a first byte of 1 before abbr.txt.
  seed("vmode", {std::string(1, '\0') + shipped_file("vmode.txt"),
                 std::string(1, '\1') + shipped_file("abbr.txt")});
}

void udb_seeds() {
  UDBItem item{};
  std::strcpy(item.initials, "zg");
  const char syllables[][8] = {"zhong", "guo"};
  // The two syllables have to give exactly two final codes; otherwise the phrase cannot be built
  // and the run ends.
  if (ime_get_enc_ym(syllables, 2, item.finals) != 2) fail("no final codes for the udb seed");
  std::strcpy(item.text, "中国");
  std::strcpy(item.text2, "中國");
  // 6 is the byte length of each two-character text, since each character takes three bytes in
  // UTF-8.
  item.text_length = item.text2_length = 6;
  item.syllables = 2;
  item.tones[0] = 1;
  item.tones[1] = 2;
  item.freq = IME_UDB_NEW_COUNT;
  item.used = 3;
  item.time = 1700000000;
  // The line is keyed by the folded initials; an empty line means the item could not be written.
  // The end tag is written after it as the file's last line.
  std::string line = ime_udb_format_line(ime_udb_fold_key(item.initials), item);
  if (line.empty()) fail("the udb seed phrase cannot be written");
  seed("udb", {line + std::string(IME_UDB_END_TAG) + "\n"});
}

void wire_seeds() {
  using namespace platform;
  std::vector<std::string> messages;
  // Payloads of 0, 12 and kMaxChunk + 100 bytes. Whatever packets encode_message gives for a
  // message become the parts of one input.
  for (std::size_t payload : {std::size_t{0}, std::size_t{12}, ports::kMaxChunk + 100}) {
    ports::Message message;
    message.kind = ports::FrameKind::Request;
    message.flags = ports::kFlagWantsReply;
    message.id = 100;
    message.sequence = 7;
    message.payload = std::string(payload, 'x');
    auto packets = ports::encode_message(message);
    messages.push_back(fuzz::join_parts(std::vector<std::string>(packets.begin(), packets.end())));
  }
  seed("port_frame", messages);
  // A settings notification and a bare one whose second field is empty; if either fails to encode,
  // the run ends.
  auto datagram = notify::encode({"com.corvana.kep.settings", "changed"});
  auto bare = notify::encode({"quit", ""});
  if (!datagram || !bare) fail("cannot encode a notification");
  seed("notify", {*datagram, *bare});
  // A reply with text after 000:, an error reply built by QCError, and one whose text starts with
  // 0xFF, a byte that is never valid UTF-8.
  seed("service_reply", {"000:中國", QCError(QCC_ERR_CONVERT_FAILED, "failed"), "000:\xFF" "a"});
}

void converter_seeds() {
  fuzz::TempDir dir;
  if (!fuzz::write_converter_tables(dir.path())) fail("cannot write the converter tables");
  // The three converter tables, then a line pairing two words, then a text to convert: five parts
  // in one input.
  seed("converter_tables", {fuzz::join_parts({fuzz::read_file(dir.path() / "han.db"),
                                              fuzz::read_file(dir.path() / "corefix1.db"),
                                              fuzz::read_file(dir.path() / "corefix2.db"),
                                              "头发 頭髮\n", "头发干净后来"})});
  // The first byte of each request is 0, 1 or 2, and only the request starting with 0 carries text
  // after it.
  seed("converter_request", {std::string(1, '\0') + "头发干净后来", std::string(1, '\1'),
                             std::string(1, '\2')});
}

void sentence_seeds() {
  seed("sentence_request", {std::string(1, '\0') + "ni_hao_ma_?", std::string(1, '\0') + "3ge_Beijing",
                            std::string(1, '\1') + "wo\xFF\xCE\xD2", std::string(1, '\2') + "\xC4\xE3"});
  seed("pydan_table", {fuzz::sentence_character_table({"aP\xB0\xA1", "ai\xB0\xAE\xB0\xA4", "ang\xB0\xBA"})});

  seed("learned_words", {std::string("ni-hao \xC4\xE3\xBA\xC3 2 A\r\nnh \xC4\xE3\xBA\xC3 1 U\r\n"
                                     "\xD6\xD0\xB9\xFA\r\nap-men \xB0\xA2\xC3\xC7\t3\r\n")});

  // The second skin seed is a UTF-16LE INI file with its byte-order mark. The explicit length of
  // 16 keeps the embedded zero bytes, which would otherwise end the literal.
  seed("skin_ini", {"[display]\nfont_ch=Hei\nzhongwen_color=0x0000FF\n[scheme_h1]\nlayout_horizontal= 1 , 0x0A ,20\n"
                    "pic=a.png\ncustom_cnt=1\ncustom0_align=1,2\n",
                    std::string("\xFF\xFE[\0a\0]\0\n\0k\0=\0""1\0", 16)});
  // An empty zip, made of the end-of-central-directory signature and 18 zero bytes (22 bytes in
  // all), and a plain text that is no archive.
  seed("skin_package", {std::string("PK\x05\x06", 4) + std::string(18, '\0'), "not an archive"});
  {
    // A 3-by-2 surface with one pixel set, saved as PNG, next to a bare JPEG start marker; if no
    // PNG can be made, that seed is empty.
    auto picture = platform::gfx::Surface::create(3, 2);
    if (!picture) std::abort();
    picture->set_pixel(1, 1, {255, 0, 0, 255});
    seed("image_decode", {picture->png_bytes().value_or(""), "\xFF\xD8\xFF\xE0"});
  }
  {
    const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             "<key>CANDIDATES</key><string>a\x01" "b</string><key>X</key><integer>10</integer>"
                             "<key>INLINE_HEIGHT</key><integer>600</integer></dict></plist>";
    // The same page follows a first byte of 1 and a first byte of 0, alongside a name:text message
    // that starts with byte 4.
    seed("candidate_message", {std::string(1, '\1') + page, std::string(1, '\0') + page, "\4name:text"});
    // A page as the server writes it, the layout the window reads without the full parser.
    platform::plist::Dictionary written;
    // The value holds the 0x01 separator as well as &, < and >, so the writer has to escape the
    // markup characters.
    written.set("CANDIDATES", "\xe4\xbd\xa0\xe5\xa5\xbd\x01a&b<c>");
    written.set("INLINE_HEIGHT", 600);
    written.set("SHOWN", true);
    written.set("OFFSET", -3);
    seed("flat_payload", {platform::plist::to_xml(written), page});
  }
  // Among the commands are one with a double space and trailing spaces, and one whose numbers use
  // an exponent and a minus sign.
  seed("control_command", {"down candidate 10 5", "key alert  ", "enter candidate 3", "drag w 1e6 -2"});
  seed("rtf", {shipped_file("server/ReleaseNote.rtf"),
               "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Song;}}{\\*\\generator W;}\\uc2 \\u20013\\'d6\\'d0\\'ce\\'c4\\par "
               "caf\\'e9\\~\\_\\tab{\\pict\\bin2 }{}{\\uc1\\u-10179?\\u-8694?}}"});
  seed("text_clip", {"abc\xA3\xAC" "123", "word\rword", "\xD6\xD0\xB9\xFA\xC8\xCB\xC3\xF1"});

  // A three-syllable main library over the word_library target's character rows.
  fuzz::TempDir folder;
  // Two three-syllable words that share their last syllable; all positions are 0 and both words
  // have the same weights and flags.
  std::vector<tavgen::LibraryWord> words(2);
  words[0].syllables = {"zhong", "guo", "ren"};
  words[0].positions = {0, 0, 0};
  words[1].syllables = {"wo", "men", "ren"};
  words[1].positions = {0, 0, 0};
  for (tavgen::LibraryWord& word : words) {
    word.weight = 80;
    word.abbreviation_weight = 40;
    word.flags = 0x40;
  }
  std::string error;
  // A failure here prints its own message and exits with the same status that fail uses.
  if (!tavgen::write_main_library(folder.path(), 3, words, &error)) {
    std::fprintf(stderr, "word_library seed: %s\n", error.c_str());
    std::exit(1);
  }
  // The library's index and data files become the two parts of one input.
  seed("word_library", {fuzz::join_parts({fuzz::read_file(folder.path() / "main/mgrm1.inx"),
                                          fuzz::read_file(folder.path() / "main/mgrm1.dat")})});
}

// Little-endian bytes of a wire value.
std::string little_endian(std::uint64_t value, int bytes) {
  std::string out;
  // Least significant byte first: the value 0x0102 in 4 bytes gives 02 01 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

// A well-formed answer of the server_session target carrying a caret line.
std::string line_answer(std::initializer_list<double> values) {
  std::string answer(1, '\1');
  // Every double goes out as its raw 64-bit pattern after a leading byte of 1, so NaN and infinity
  // survive as bytes.
  for (double value : values) answer += little_endian(std::bit_cast<std::uint64_t>(value), 8);
  return answer;
}

void server_session_seeds() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Hello as the editor, activated, a word typed and committed.
  const std::string typing = std::string("\x01\x04\x00nihao\x01\x00", 10);
  // joined is just the part separator, so each seed below holds two parts.
  const std::string joined = std::string(fuzz::kPartSeparator);
  // After the same typing, the caret line is given NaN values, huge and infinite values, and then
  // ordinary coordinates.
  seed("server_session",
       {typing + joined + line_answer({nan, nan, 0, nan}),
        typing + joined + line_answer({1e19, -1e19, inf, 16}),
        typing + joined + line_answer({100, 200, 0, 16}),
        // A closing bracket after its partner asks where the caret is and what is before it.
        std::string("\x01\x04\x00()", 5) + joined + std::string(1, '\1') +
            little_endian(2, 8) + little_endian(0, 8) + "\1\3\xef\xbc\x88",
        // Modifier taps while composing, the menu, a second context, a raw frame.
        std::string("\x05\x04\x01shurufa\x02\x02\x02\x00\x02\x05\x08\x09\x07\x06"
                    "\x0a zhong\x07\x01\x0b\x0c\x65\x03" "abc",
                    36) +
            joined + std::string("\3\2\0\1\2", 5),
        // The desktop front ends' focus messages: focus-in, a word begun, focus-out keeping
        // it; a second context focused and left discarding its word, destroyed, then focused.
        std::string("\x01\x0d\x00ni\x0e\x00\x0a\x0d\x01hao\x0e\x01\x0b\x0d\x00men ", 22) +
            joined + line_answer({100, 200, 0, 16})});
}

void matcher_seeds() {
  seed("matcher", {std::string(1, '\0') + "zhongguoren ", std::string(1, '\0') + "womenshi2",
                   std::string(1, '\1') + "vsuo ", std::string(1, '\3') + "ab1zz ",
                   std::string(1, '\0') + "nihao\x01\x01" "zg\x06\x07" " "});
}

// The word model's lexicon (two words), and the start of a model of three levels for it: the
// real model's probability tables alone are 320 KiB, more than a fuzzed input is.
void word_model_seeds() {
  std::string lexicon(1, '\0');
  // A zero byte, then each value as 4 little-endian bytes.
  for (std::uint32_t word : {2u, 0u, 16u, 0u, 0x4ed6u, 0u, 0x4eecu, 0u}) lexicon += little_endian(word, 4);
  std::string model("\1\2\0", 3);
  for (std::uint32_t word : {3u, 0u, 2u, 3u, 2u, 1u}) model += little_endian(word, 4);
  // 64 zero bytes follow the six header values.
  model += std::string(64, '\0');
  seed("word_model", {lexicon, model});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kep-fuzz-seeds OUT_DIR SHIPPED_RESOURCES_DIR\n");
    return 2;
  }
  // The globals used by seed and shipped_file.
  out_dir = argv[1];
  shipped = argv[2];
  // Runs before any writer, so that anything the writers reach through HOME or KEP_ROOT stays
  // inside the private scratch folder.
  fuzz::use_scratch_environment();
  plist_seeds();
  double_pinyin_seeds();
  code_table_seeds();
  dictionary_seeds();
  scel_seeds();
  engine_table_seeds();
  udb_seeds();
  wire_seeds();
  converter_seeds();
  matcher_seeds();
  server_session_seeds();
  sentence_seeds();
  word_model_seeds();
  return 0;
}
