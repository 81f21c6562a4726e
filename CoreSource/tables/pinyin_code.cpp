/*
 * Converts pinyin finals to one-character codes and back through the fixed table kFinals, and
 * splits a syllable into its initial and a final code or joins the two again. On first use,
 * FinalLookup builds three things: an index by code in which the first entry per code wins, a
 * sorted index of packed final texts, and an 8-byte padded copy of each final. ime_dan_to_shuang
 * turns the bare syllables "a", "e" and "o" into two-letter forms and back. This lets
 * ime_decompose_py treat the first character as the initial and the rest as a final, and lets
 * ime_compose_py undo both steps. ime_all_syllables lists syllables up to a nullptr end.
 */
#include "tables/pinyin_code.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace {

struct FinalCode {
  const char* final_text;
  char code;
};

// The stored formats depend on every entry of this table.
constexpr FinalCode kFinals[] = {
    {"a", 'a'},     {"ai", 'b'},    {"an", 'c'},    {"ang", 'd'},   {"ao", 'e'},
    {"e", 'f'},     {"ei", 'g'},    {"en", 'h'},    {"eng", 'i'},   {"ha", 'j'},
    {"hu", 'v'},    {"hua", 'w'},   {"huai", 'x'},  {"huan", 'y'},  {"huang", 'z'},
    {"hai", 'k'},   {"han", 'l'},   {"hang", 'm'},  {"hao", 'n'},   {"he", 'o'},
    {"hei", 'p'},   {"hen", 'q'},   {"heng", 'r'},  {"hi", 's'},    {"hong", 't'},
    {"hou", 'u'},   {"n", '5'},     {"ng", '6'},    {"hui", 'S'},   {"hun", 'T'},
    {"huo", 'U'},   {"i", 'V'},     {"ia", 'W'},    {"ian", 'X'},   {"iang", 'Y'},
    {"iao", 'Z'},   {"ie", '0'},    {"in", '1'},    {"ing", '2'},   {"iong", '3'},
    {"iu", '4'},    {"o", '7'},     {"ong", '8'},   {"ou", '9'},    {"r", '`'},
    {"u", '~'},     {"ua", '!'},    {"uai", '@'},   {"uan", '#'},   {"uang", '$'},
    {"ue", '%'},    {"ui", '^'},    {"un", '&'},    {"uo", '*'},    {"v", '/'},
    {"ve", '?'},    {"P", '<'},     {"Q", '.'},     {"R", '>'},     {"A", '('},
    {"B", ')'},     {"C", '-'},     {"D", '_'},     {"E", '='},     {"F", '+'},
    {"G", '['},     {"H", '{'},     {"I", ']'},     {"J", '}'},     {"K", '|'},
    {"L", ';'},     {"M", ':'},     {"N", '\''},    {"O", ','},
};

struct SpecialForm {
  const char* plain;
  const char* placeholder;
};

// With direction 1, "a" becomes "aP", so decomposing sees initial 'a' and final "P", which kFinals
// codes as '<'.
constexpr SpecialForm kSpecialForms[] = {{"a", "aP"}, {"e", "eQ"}, {"o", "oR"}};

// `out` must hold 8 bytes: strncpy copies at most 7 and zero-fills the rest when the text is
// shorter, and byte 7 is always set to NUL, so longer texts are cut to 7.
void copy_bounded(char* out, const char* text) {
  std::strncpy(out, text, 7);
  out[7] = '\0';
}

// The finals by text and by code, the first entry winning as in a walk of the table: the
// sentence service and the engine turn finals both ways many times a key.
class FinalLookup {
 public:
  FinalLookup() {
    // -1 marks a code with no entry; by_code returns nullptr for it.
    by_code_.fill(-1);
    for (std::size_t i = 0; i < std::size(kFinals); ++i) {
      std::int16_t& slot = by_code_[static_cast<unsigned char>(kFinals[i].code)];
      // Only the first entry with a given code claims its slot, matching a front-to-back walk of
      // the table.
      if (slot < 0) slot = static_cast<std::int16_t>(i);
      // Every final in kFinals is 1 to 5 bytes, so pack always succeeds here and value() does not
      // throw.
      by_text_.push_back({pack(kFinals[i].final_text).value(), static_cast<std::int16_t>(i)});
      copy_bounded(padded_[i].data(), kFinals[i].final_text);
    }
    // The stable sort keeps table order among equal keys, so lower_bound would reach the earliest
    // entry if two entries shared a text.
    std::stable_sort(by_text_.begin(), by_text_.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  }

  // What copy_bounded writes for the entry's final, the same eight bytes in one copy.
  void copy_padded(const FinalCode* entry, char* out) const {
    // The row is found from the entry's offset within kFinals, so `entry` must point into that
    // array; `out` needs 8 bytes.
    std::memcpy(out, padded_[static_cast<std::size_t>(entry - kFinals)].data(), kPadded);
  }

  const FinalCode* by_code(char code) const {
    // The unsigned char cast keeps codes with the high bit set within 128..255 instead of giving a
    // negative index.
    const std::int16_t i = by_code_[static_cast<unsigned char>(code)];
    return i < 0 ? nullptr : &kFinals[i];
  }

  const FinalCode* by_text(const char* text) const {
    const std::optional<std::uint64_t> key = pack(text);
    if (!key) return nullptr;
    auto found = std::lower_bound(by_text_.begin(), by_text_.end(), *key,
                                  [](const Keyed& a, std::uint64_t k) { return a.key < k; });
    // lower_bound returns the first key not below the packed text, and only an exact match counts.
    return found == by_text_.end() || found->key != *key ? nullptr : &kFinals[found->index];
  }

 private:
  struct Keyed {
    std::uint64_t key;
    std::int16_t index;
  };

  // A text of 1 to 7 bytes as one number; nullopt for an empty or longer one, which no final is.
  static std::optional<std::uint64_t> pack(const char* text) {
    // The bytes pack with the first byte highest. "ai" gives 0x61, then 0x61 << 8 | 0x69 = 0x6169.
    // Because a NUL ends the text, no byte can be zero, so distinct texts give distinct keys. At
    // most 8 bytes are read.
    std::uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
      if (text[i] == '\0') return i == 0 ? std::nullopt : std::optional<std::uint64_t>(key);
      key = key << 8 | static_cast<unsigned char>(text[i]);
    }
    return std::nullopt;
  }

  static constexpr std::size_t kPadded = 8;

  std::array<std::int16_t, 256> by_code_;
  std::vector<Keyed> by_text_;
  // There is one zero-initialized 8-byte row per kFinals entry, filled by copy_bounded in the
  // constructor.
  std::array<std::array<char, kPadded>, std::size(kFinals)> padded_{};
};

const FinalLookup& final_lookup() {
  // The function-local static is built once, on the first call, and that construction is
  // serialized by the language.
  static const FinalLookup lookup;
  return lookup;
}

}  // namespace

// Direction 1 maps a plain form to its placeholder, and any other value maps a placeholder back.
// Only a whole-string match rewrites, so "ai" is left as is. The result is 0 when rewritten and 1
// when copied unchanged.
int ime_dan_to_shuang(const char* text, char* out, int direction) {
  for (const auto& form : kSpecialForms) {
    const char* from = direction == 1 ? form.plain : form.placeholder;
    const char* to = direction == 1 ? form.placeholder : form.plain;
    if (std::strcmp(text, from) == 0) {
      copy_bounded(out, to);
      return 0;
    }
  }
  // `out` always receives the text, capped at 7 bytes, even when nothing matched.
  copy_bounded(out, text);
  return 1;
}

int ime_trans_ym(const char* text, char* out, int direction) {
  // Direction 0 maps text to code ("ang" to 'd'). Any other direction needs a text of exactly one
  // character and maps the code back ('d' to "ang").
  const FinalCode* entry =
      direction == 0 ? final_lookup().by_text(text)
                     : (text[0] != '\0' && text[1] == '\0' ? final_lookup().by_code(text[0]) : nullptr);
  // When nothing is found, `out` is not written and the result is 1.
  if (entry == nullptr) return 1;
  if (direction == 0) {
    out[0] = entry->code;
    out[1] = '\0';
  } else {
    // Eight bytes are written, so `out` needs room for 8 in this direction but only 2 for
    // direction 0.
    final_lookup().copy_padded(entry, out);
  }
  return 0;
}

// For "zhang", the initial is 'z' and the final "hang" codes as 'm'. For "a", the rewritten "aP"
// gives 'a' and '<'. An empty syllable or an unknown final yields a code of '\0'.
void ime_decompose_py(const char* syllable, char* initial, char* code) {
  char rewritten[8] = {};
  ime_dan_to_shuang(syllable, rewritten, 1);
  *initial = rewritten[0];
  char found[8] = {};
  *code = (rewritten[0] != '\0' && ime_trans_ym(rewritten + 1, found, 0) == 0) ? found[0] : '\0';
}

// The 16-byte buffer holds the initial plus the 8 padded bytes. An unknown code leaves only the
// initial. 'z' with 'm' builds "zhang", and 'a' with '<' builds "aP", which the last step turns
// back into "a".
void ime_compose_py(char initial, char code, char* out) {
  char built[16] = {};
  built[0] = initial;
  const char code_text[2] = {code, '\0'};
  ime_trans_ym(code_text, built + 1, 1);
  ime_dan_to_shuang(built, out, 0);
}

// The nullptr after the last syllable marks the end for callers walking the list.
const char* const ime_all_syllables[] = {
    "a", "ai", "an", "ang", "ao",
    "ba", "bai", "ban", "bang", "bao", "bei", "ben", "beng", "bi", "bian", "biao", "bie", "bin",
    "bing", "bo", "bu",
    "ca", "cai", "can", "cang", "cao", "ce", "cen", "ceng", "ci", "cong", "cou", "cu", "cuan",
    "cui", "cun", "cuo",
    "cha", "chai", "chan", "chang", "chao", "che", "chen", "cheng", "chi", "chong", "chou",
    "chu", "chua", "chuai", "chuan", "chuang", "chui", "chun", "chuo",
    "da", "dai", "dan", "dang", "dao", "de", "dei", "den", "deng", "di", "dia", "dian", "diao",
    "die", "ding", "diu", "dong", "dou", "du", "duan", "dui", "dun", "duo",
    "e", "ei", "en", "eng", "er",
    "fa", "fan", "fang", "fei", "fen", "feng", "fo", "fou", "fu",
    "ga", "gai", "gan", "gang", "gao", "ge", "gei", "gen", "geng", "gong", "gou", "gu", "gua",
    "guai", "guan", "guang", "gui", "gun", "guo",
    "ha", "hai", "han", "hang", "hao", "he", "hei", "hen", "heng", "hong", "hou", "hu", "hua",
    "huai", "huan", "huang", "hui", "hun", "huo",
    "ji", "jia", "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong", "jiu", "ju", "juan",
    "jue", "jun",
    "ka", "kai", "kan", "kang", "kao", "ke", "kei", "ken", "keng", "kong", "kou", "ku", "kua",
    "kuai", "kuan", "kuang", "kui", "kun", "kuo",
    "la", "lai", "lan", "lang", "lao", "le", "lei", "leng", "li", "lia", "lian", "liang", "liao",
    "lie", "lin", "ling", "liu", "lo", "long", "lou", "lu", "luan", "lun", "luo", "lv", "lve",
    "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng", "mi", "mian", "miao", "mie",
    "min", "ming", "miu", "mo", "mou", "mu",
    "na", "nai", "nan", "nang", "nao", "ne", "nei", "nen", "neng", "ni", "nian", "niang", "niao",
    "nie", "nin", "ning", "niu", "nong", "nou", "nu", "nuan", "nun", "nuo", "nv", "nve",
    "o", "ou",
    "pa", "pai", "pan", "pang", "pao", "pei", "pen", "peng", "pi", "pian", "piao", "pie", "pin",
    "ping", "po", "pou", "pu",
    "qi", "qia", "qian", "qiang", "qiao", "qie", "qin", "qing", "qiong", "qiu", "qu", "quan",
    "que", "qun",
    "ran", "rang", "rao", "re", "ren", "reng", "ri", "rong", "rou", "ru", "rua", "ruan", "rui",
    "run", "ruo",
    "sa", "sai", "san", "sang", "sao", "se", "sen", "seng", "si", "song", "sou", "su", "suan",
    "sui", "sun", "suo",
    "sha", "shai", "shan", "shang", "shao", "she", "shei", "shen", "sheng", "shi", "shou", "shu",
    "shua", "shuai", "shuan", "shuang", "shui", "shun", "shuo",
    "ta", "tai", "tan", "tang", "tao", "te", "tei", "teng", "ti", "tian", "tiao", "tie", "ting",
    "tong", "tou", "tu", "tuan", "tui", "tun", "tuo",
    "wa", "wai", "wan", "wang", "wei", "wen", "weng", "wo", "wu",
    "xi", "xia", "xian", "xiang", "xiao", "xie", "xin", "xing", "xiong", "xiu", "xu", "xuan",
    "xue", "xun",
    "ya", "yan", "yang", "yao", "ye", "yi", "yin", "ying", "yo", "yong", "you", "yu", "yuan",
    "yue", "yun",
    "za", "zai", "zan", "zang", "zao", "ze", "zei", "zen", "zeng", "zi", "zong", "zou", "zu",
    "zuan", "zui", "zun", "zuo",
    "zha", "zhai", "zhan", "zhang", "zhao", "zhe", "zhei", "zhen", "zheng", "zhi", "zhong",
    "zhou", "zhu", "zhua", "zhuai", "zhuan", "zhuang", "zhui", "zhun", "zhuo",
    nullptr,
};
