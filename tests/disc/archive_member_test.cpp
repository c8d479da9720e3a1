// A member of an archive read forward as image bytes: reads anywhere give
// its bytes, runs told ahead are held from one pass that goes on to the
// member's end, and a member failing its check there gives no byte; a
// listing handed on to opening is not read again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/disc_builder.h"
#include "support/run.h"
#include "support/temp_files.h"

#ifdef TESK_ARCHIVES
#include "disc/containers/archive.h"
#include "disc/containers/archive_member_bytes.h"

using namespace disc_builder;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Past the bytes the last decoded are held whatever was asked for.
constexpr size_t kMember = 12 * 1024 * 1024;

// A zip (stored or deflated) of one member, disc.iso, of data.
fs::path make_zip(const fs::path& work, const bytes& data, bool stored) {
  write_file(work / "disc.iso", data);
  const run_result r = run_command(
      {find_program("python3").string(), "-c",
       "import sys, zipfile\n"
       "method = zipfile.ZIP_STORED if sys.argv[3] == 'stored' else zipfile.ZIP_DEFLATED\n"
       "with zipfile.ZipFile(sys.argv[1], 'w', method) as z:\n"
       "    z.write(sys.argv[2], 'disc.iso')\n",
       (work / "disc.zip").string(), (work / "disc.iso").string(), stored ? "stored" : "deflated"},
      work);
  EXPECT_EQ(r.status, 0) << r.err;
  return work / "disc.zip";
}

// The member read forward, never whole at once.
std::unique_ptr<image_bytes> open_member(const fs::path& zip) {
  archive_member member;
  reason why;
  std::unique_ptr<archive_reader> reader = reader_at_member(zip, 0, &member, &why);
  if (reader == nullptr) return nullptr;
  return member_image_bytes(zip, 0, std::move(reader), member, 0);
}

struct span_read {
  uint64_t at;
  size_t length;
};

void expect_read(image_bytes& member, const bytes& data, span_read r) {
  SCOPED_TRACE("at " + std::to_string(r.at) + ", " + std::to_string(r.length) + " bytes");
  std::vector<uint8_t> got(r.length);
  ASSERT_TRUE(member.read(r.at, got.data(), got.size())) << static_cast<int>(member.why().id);
  EXPECT_EQ(0, std::memcmp(got.data(), data.data() + r.at, r.length));
}

class ArchiveMemberTest : public testing::Test {
protected:
  void SetUp() override {
    if (find_program("python3").empty()) GTEST_SKIP() << "python3 not found: install python3";
    data_ = pattern(kMember, 7);
  }
  temp_dir work_;
  bytes data_;
};

// Forward, backward (decoded again from the start), across the window's
// end, and up to the member's last byte.
TEST_F(ArchiveMemberTest, ReadsAnywhereGiveTheMembersBytes) {
  const std::unique_ptr<image_bytes> member = open_member(make_zip(work_.path(), data_, false));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->size(), kMember);
  for (span_read r : std::vector<span_read>{{16 * 2048, 2048},
                                            {11 * 1024 * 1024, 4096},
                                            {100, 50},
                                            {16 * 2048 + 10, 100},
                                            {5 * 1024 * 1024 - 7, 300000},
                                            {kMember - 10, 10},
                                            {1, 1}}) {
    expect_read(*member, data_, r);
  }
  EXPECT_TRUE(member->holds(kMember));
  EXPECT_FALSE(member->holds(kMember + 1));
  uint8_t past[2];
  EXPECT_FALSE(member->read(kMember - 1, past, 2));
}

// Once gathered, the runs are read without the archive: nothing is
// decoded again for them, in any order. A read outside them and the last
// bytes decoded needs the archive again.
TEST_F(ArchiveMemberTest, GatheredRunsAreHeldFromOnePass) {
  const fs::path zip = make_zip(work_.path(), data_, false);
  const std::unique_ptr<image_bytes> member = open_member(zip);
  ASSERT_NE(member, nullptr);
  expect_read(*member, data_, {16 * 2048, 2048});
  ASSERT_TRUE(member->gather({{kMember - 5000, kMember},
                              {200000, 210000},
                              {1024 * 1024, 1024 * 1024 + 3},
                              {3 * 1024 * 1024, 3 * 1024 * 1024 + 5000}}));
  fs::remove(zip);
  for (span_read r : std::vector<span_read>{{kMember - 5000, 5000},
                                            {200000, 10000},
                                            {3 * 1024 * 1024 + 4000, 1000},
                                            {1024 * 1024, 3},
                                            {16 * 2048, 2048}}) {
    expect_read(*member, data_, r);
  }
  uint8_t byte = 0;
  EXPECT_FALSE(member->read(100, &byte, 1));
}

// A stored member with one byte changed past every run read or gathered:
// its CRC fails at the member's end, which gathering reaches, and from then
// on no byte is given, not even those read before.
TEST_F(ArchiveMemberTest, ACheckFailingAtTheEndFailsEveryRead) {
  const fs::path zip = make_zip(work_.path(), data_, true);
  bytes archive = read_file(zip);
  const size_t header = 30 + std::strlen("disc.iso");
  archive.at(header + kMember - 100) ^= 0x5A;
  write_file(zip, archive);
  const std::unique_ptr<image_bytes> member = open_member(zip);
  ASSERT_NE(member, nullptr);
  expect_read(*member, data_, {16 * 2048, 2048});  // its check is not known yet
  EXPECT_FALSE(member->gather({{1024 * 1024, 1024 * 1024 + 2048}}));
  EXPECT_EQ(member->why().id, reason_id::archive_member_damaged);
  uint8_t byte = 0;
  EXPECT_FALSE(member->read(1024 * 1024, &byte, 1));
  EXPECT_FALSE(member->read(16 * 2048, &byte, 1));
  EXPECT_FALSE(member->holds(1));
}

// Opening with the listing of planning reads the archive no further than
// the member: a tar cut off after its disc, past which listing it again
// fails, still opens.
TEST(ArchiveListing, AListingHandedOnIsNotReadAgain) {
  if (find_program("python3").empty()) GTEST_SKIP() << "python3 not found: install python3";
  temp_dir work;
  const bytes iso = build_iso({{"RESULT.PRG;1", pattern(5 * kSector, 3)}});
  write_file(work / "Game.iso", iso);
  write_file(work / "zz.dat", pattern(100000, 4));
  const fs::path tar = work / "disc.tar";
  const run_result made = run_command({find_program("python3").string(), "-c",
                                       "import sys, tarfile\n"
                                       "with tarfile.open(sys.argv[1], 'w') as t:\n"
                                       "    t.add('Game.iso'); t.add('zz.dat')\n",
                                       tar.string()},
                                      work.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<archive_disc> discs;
  std::shared_ptr<const archive_listing> listing;
  ASSERT_EQ(list_archive_discs(tar, &discs, nullptr, &listing), source_outcome::opened);
  ASSERT_NE(listing, nullptr);
  fs::resize_file(tar, 512 + (iso.size() + 511) / 512 * 512 + 512 + 1000);
  reason why;
  EXPECT_NE(list_archive_discs(tar, &discs, &why), source_outcome::opened);
  archive_opened opened;
  ASSERT_EQ(open_archive_disc(tar, nullptr, &opened, &why, listing.get()), source_outcome::opened)
      << static_cast<int>(why.id);
  EXPECT_EQ(opened.entry, "Game.iso");
  EXPECT_NE(opened.disc.sectors, nullptr);
}

}  // namespace
#endif
