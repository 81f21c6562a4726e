/*
 * Checks the digest and host helpers directly, on a scratch folder and on plain addresses, with no
 * controller involved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "updater/file_md5.h"
#include "updater/host_reachable.h"
#include "updater/tests/updater_test_support.h"

namespace {

using namespace std::chrono_literals;

TEST(FileMd5Test, DigestsAreLowerCaseHexAndAnUnreadableFileHasNone) {
  updater_test::Scratch scratch;
  const auto file = scratch.path() / "abc";
  updater_test::write_file(file, "abc");
  // The digest comes back as lower-case hex, the same form parse_reply gives the reply's md5
  // field.
  EXPECT_EQ(kepupdater::file_md5(file), "900150983cd24fb0d6963f7d28e17f72");
  updater_test::write_file(file, std::string(200000, 'a'));
  EXPECT_EQ(kepupdater::file_md5(file)->size(), 32u);
  // A missing file yields no digest rather than an empty one.
  EXPECT_FALSE(kepupdater::file_md5(scratch.path() / "missing"));
  EXPECT_FALSE(kepupdater::file_md5(scratch.path()));  // a folder reads as nothing
}

TEST(HostTest, TheHostIsTakenFromHttpAndHttpsAddressesOnly) {
  // Scheme case is ignored, user and port are dropped and IPv6 brackets removed. Other schemes, no
  // scheme and an empty host give none.
  const struct {
    const char* url;
    const char* host;
  } cases[] = {
      {"http://update.example.org/IMKKEP/U5.php", "update.example.org"},
      {"https://update.example.org", "update.example.org"},
      {"HTTPS://User@update.example.org:8443/x", "update.example.org"},
      {"http://127.0.0.1:8080?q", "127.0.0.1"},
      {"http://[::1]:80/", "::1"},
      {"ftp://update.example.org/", nullptr},
      {"update.example.org", nullptr},
      {"http:///path", nullptr},
  };
  for (const auto& c : cases) {
    const auto host = kepupdater::address_host(c.url);
    if (c.host == nullptr) {
      EXPECT_FALSE(host) << c.url;
    } else {
      EXPECT_EQ(host, c.host) << c.url;
    }
  }
}

TEST(HostTest, ResolvableHostsCountAsAvailableWhateverTheScheme) {
  EXPECT_TRUE(kepupdater::host_available("http://127.0.0.1/", 30s));
  EXPECT_TRUE(kepupdater::host_available("https://localhost/x", 30s));
  EXPECT_FALSE(kepupdater::host_available("http://no-such-host.invalid/", 30s));
  // A reachable address with a scheme other than http or https still counts as unavailable, since
  // no host is taken from it.
  EXPECT_FALSE(kepupdater::host_available("ftp://127.0.0.1/", 30s));
}

}  // namespace
