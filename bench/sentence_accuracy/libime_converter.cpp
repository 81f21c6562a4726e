/*
 * Builds a comparison converter on libime's pinyin engine. The system dictionary and word model
 * are loaded from paths fixed at build time. The fuzzy rules in kDefaultFuzzy and an n-best of 2
 * are set, and the engine is handed to LibimeConverter. Each conversion passes the pieces to
 * converted_by_runs. Its callback types the syllables into one shared PinyinContext and keeps the
 * first candidate, clearing the context before and after.
 */
#include <libime/core/userlanguagemodel.h>
#include <libime/pinyin/pinyincontext.h>
#include <libime/pinyin/pinyindictionary.h>
#include <libime/pinyin/pinyinime.h>

#include <exception>

#include "peer_converters.h"

namespace sentence_accuracy {

namespace {

// The fuzzy rules the desktop pinyin front end turns on by default; the rest off.
constexpr libime::PinyinFuzzyFlag kDefaultFuzzy[] = {
    libime::PinyinFuzzyFlag::CommonTypo, libime::PinyinFuzzyFlag::VE_UE, libime::PinyinFuzzyFlag::Inner,
    libime::PinyinFuzzyFlag::InnerShort, libime::PinyinFuzzyFlag::PartialFinal};
constexpr std::size_t kDefaultNBest = 2;

class LibimeConverter : public Converter {
 public:
  // context_ is built from ime_.get() in the initializer list. This works because ime_ is declared
  // before context_ and is therefore moved in first; swapping the two fields would hand the
  // context a null engine.
  explicit LibimeConverter(std::unique_ptr<libime::PinyinIME> ime)
      : ime_(std::move(ime)), context_(ime_.get()) {}

  const char* name() const override { return "libime"; }

  std::string convert(const std::vector<std::string>& pieces) override {
    return converted_by_runs(pieces, [this](const std::vector<std::string>& syllables) { return sentence(syllables); });
  }

 private:
  std::string sentence(const std::vector<std::string>& syllables) {
    context_.clear();
    context_.type(typed_keys(syllables));
    // Input that yields no candidate gives an empty string, which the caller scores as every
    // character missed.
    std::string first = context_.candidates().empty() ? std::string() : context_.candidates().front().toString();
    // Cleared, never selected nor learned.
    context_.clear();
    return first;
  }

  std::unique_ptr<libime::PinyinIME> ime_;
  libime::PinyinContext context_;
};

}  // namespace

std::unique_ptr<Converter> open_libime_converter(std::string* error) {
  try {
    auto dictionary = std::make_unique<libime::PinyinDictionary>();
    dictionary->load(libime::PinyinDictionary::SystemDict, KEP_LIBIME_DICTIONARY, libime::PinyinDictFormat::Binary);
    auto model = std::make_unique<libime::UserLanguageModel>(KEP_LIBIME_MODEL);
    auto ime = std::make_unique<libime::PinyinIME>(std::move(dictionary), std::move(model));
    libime::PinyinFuzzyFlags fuzzy = libime::PinyinFuzzyFlag::None;
    for (libime::PinyinFuzzyFlag flag : kDefaultFuzzy) fuzzy |= flag;
    ime->setFuzzyFlags(fuzzy);
    ime->setNBest(kDefaultNBest);
    return std::make_unique<LibimeConverter>(std::move(ime));
  } catch (const std::exception& e) {
    *error = std::string("libime could not load its dictionary or model (libime-data, "
                         "libime-data-language-model): ") + e.what();
    // The reason is left in `error`; main prints it as "not run" and makes the run's status 1.
    return nullptr;
  }
}

}  // namespace sentence_accuracy
