/*
 * Computes MD5 through OpenSSL's EVP digest held behind a pointer; failed_ is sticky, so one
 * library refusal or a finished digest turns every later add() false and hex() nullopt.
 */
#include "platform/net/md5.h"

#include <openssl/evp.h>

#include <cstdio>

namespace platform::net {

struct Md5::Context {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(context); }
};

Md5::Md5() : context_(std::make_unique<Context>()) {
  // A null context from EVP_MD_CTX_new counts as a failure, so later calls never pass it to the
  // library.
  failed_ = context_->context == nullptr || EVP_DigestInit_ex(context_->context, EVP_md5(), nullptr) != 1;
}

Md5::~Md5() = default;

bool Md5::add(std::string_view piece) {
  if (!failed_ && !piece.empty()) failed_ = EVP_DigestUpdate(context_->context, piece.data(), piece.size()) != 1;
  return !failed_;
}

std::optional<std::string> Md5::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (failed_ || EVP_DigestFinal_ex(context_->context, digest, &length) != 1) {
    failed_ = true;
    return std::nullopt;
  }
  failed_ = true;  // finished: a further add() or hex() has nothing to work on
  std::string text;
  // Two lower-case digits per byte: MD5's 16 bytes make 32.
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

}  // namespace platform::net
