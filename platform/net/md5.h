// MD5 digests, as update services state a package's: fed piece by piece, so a file is hashed
// while it is written or read without being held whole.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // False when the digest cannot be computed (the library refused); then hex() is nullopt.
  bool add(std::string_view piece);
  // 32 lower-case hexadecimal digits of everything added; nullopt after a failure. Ends the
  // digest: nothing may be added after it.
  std::optional<std::string> hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool failed_ = false;
};

}  // namespace platform::net
