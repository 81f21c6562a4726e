// The hello's wish for candidates and the candidate page as they travel.
#include <gtest/gtest.h>

#include "platform/imk/wire.h"

namespace platform::imk {
namespace {

TEST(WireCandidatesTest, AHelloSaysWhetherTheClientWantsCandidatesAndOlderHellosStillRead) {
  for (bool wants : {true, false}) {
    ClientInfo info;
    info.application_path = "/usr/bin/gedit";
    info.wants_candidates = wants;
    wire::Writer writer;
    wire::write_client_info(writer, info);
    wire::Reader reader(writer.bytes());
    ClientInfo read;
    ASSERT_TRUE(wire::read_client_info(reader, read));
    EXPECT_TRUE(reader.complete());
    EXPECT_EQ(read.wants_candidates, wants);
    EXPECT_EQ(read.application_path, "/usr/bin/gedit");
  }
  // A hello written before the field existed: no candidates.
  const std::string older = wire::Writer().text("/bin/a").text("b").u8(64).u8(1).u8(0).take();
  wire::Reader older_reader(older);
  ClientInfo read;
  read.wants_candidates = true;
  ASSERT_TRUE(wire::read_client_info(older_reader, read));
  EXPECT_TRUE(older_reader.complete());
  EXPECT_FALSE(read.wants_candidates);
  // Neither yes nor no is malformed.
  const std::string odd = wire::Writer().text("").text("").u8(64).u8(1).u8(0).u8(2).take();
  wire::Reader odd_reader(odd);
  EXPECT_FALSE(wire::read_client_info(odd_reader, read));
}

TEST(WireCandidatesTest, APageTravelsWholeAndACutOneDoesNotRead) {
  const CandidatePage page{{{"、", "1", ""}, {"：", "2", "mh"}, {"", "3", ""}}, 2, 5};
  wire::Writer writer;
  wire::write_candidate_page(writer, page);
  const std::string bytes = writer.take();
  wire::Reader reader(bytes);
  CandidatePage read;
  ASSERT_TRUE(wire::read_candidate_page(reader, read));
  EXPECT_TRUE(reader.complete());
  EXPECT_EQ(read, page);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    wire::Reader cut_reader(std::string_view(bytes).substr(0, cut));
    CandidatePage partial;
    EXPECT_FALSE(wire::read_candidate_page(cut_reader, partial)) << cut;
  }
  // A count far beyond what the payload holds fails at the first missing candidate.
  const std::string huge = wire::Writer().u32(1).u32(1).u32(0xffffffff).take();
  wire::Reader huge_reader(huge);
  EXPECT_FALSE(wire::read_candidate_page(huge_reader, read));
  // A page number past what a page counts is malformed.
  const std::string negative = wire::Writer().u32(0x80000000u).u32(1).u32(0).take();
  wire::Reader negative_reader(negative);
  EXPECT_FALSE(wire::read_candidate_page(negative_reader, read));
}

}  // namespace
}  // namespace platform::imk
