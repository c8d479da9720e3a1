// CHD files that are damaged or of a kind not read: each refused with its
// reason, the game file then not found; and the writer's files that are whole.
#include <gtest/gtest.h>

#include <functional>

#include "chd_writer.h"
#include "disc/image_open.h"
#include "image_fixture.h"

using namespace disc_builder;
using namespace image_test;
using chd_writer::get_be;
using chd_writer::put_be;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPvdHunk = 16;  // with one frame per hunk

bytes small_iso() { return build_iso({{"RESULT.PRG;1", pattern(5000, 7)}}); }

#ifdef TESK_CHD

struct hostile_case {
  const char* name;
  chd_writer::options options;
  std::function<void(bytes&)> damage;
  const char* reason;  // a part of open_disc's reason; nullptr: the file is read
};

void set_codec_slot(bytes& f, int slot, const char* tag) {
  put_be(f, chd_writer::kCompressorsField + 4 * slot, get_be(bytes(tag, tag + 4), 0, 4), 4);
}

uint64_t map_at(const bytes& f) { return get_be(f, chd_writer::kMapOffsetField, 8); }

const hostile_case kCases[] = {
    {"whole_cdzs", {}, nullptr, nullptr},
    {"whole_cdzl_map_first", {"cdzl", true}, nullptr, nullptr},
    {"truncated_header", {}, [](bytes& f) { f.resize(100); }, "CHD header is cut off"},
    {"version_4",
     {},
     [](bytes& f) { put_be(f, chd_writer::kVersionField, 4, 4); },
     "CHD version 4 is not supported"},
    {"hard_disk",
     {},
     [](bytes& f) { put_be(f, chd_writer::kUnitBytesField, 512, 4); },
     "CHD is a hard-disk image, not a CD"},
    {"parent_in_header",
     {},
     [](bytes& f) { f[chd_writer::kParentField + 19] = 1; },
     "CHD needs a parent file"},
    {"parent_in_map", {"cdzs", false, -1, -1, 3}, nullptr, "CHD needs a parent file"},
    {"huge_hunk_size",
     {},
     [](bytes& f) { put_be(f, chd_writer::kHunkBytesField, 2448u * 1024, 4); },
     "impossible hunk size"},
    {"unknown_codec",
     {},
     [](bytes& f) { set_codec_slot(f, 1, "abcd"); },
     "CHD uses an unknown codec 'abcd'"},
    {"generic_codec_not_for_cd",
     {},
     [](bytes& f) { set_codec_slot(f, 2, "huff"); },
     "unknown codec 'huff'"},
    {"wrong_map_crc", {}, [](bytes& f) { f[map_at(f) + 10] ^= 0x40; }, "CRC does not match"},
    {"map_past_end", {}, [](bytes& f) { put_be(f, map_at(f), 1u << 30, 4); }, "map is cut off"},
    {"map_stream_cut", {}, [](bytes& f) { f.resize(map_at(f) + 20); }, "map is cut off"},
    {"hunk_offset_past_end",
     {},
     [](bytes& f) { put_be(f, map_at(f) + 4, f.size(), 6); },
     "past the end of the file"},
    {"last_hunk_cut_off",
     {"cdzs", true},
     [](bytes& f) { f.resize(f.size() - 5); },
     "past the end of the file"},
    {"hunk_decodes_short", {"cdzs", false, kPvdHunk}, nullptr, "CHD hunk 16 is damaged"},
    {"hunk_decodes_long", {"cdzl", false, -1, kPvdHunk}, nullptr, "CHD hunk 16 is damaged"},
    {"no_track_list", {}, [](bytes& f) { put_be(f, 48, 0, 8); }, "CHD holds no CD track list"},
    {"metadata_loops",
     {},
     [](bytes& f) {
       put_be(f, 124, 0x58585858, 4);  // an entry of another kind, then itself again
       put_be(f, 124 + 8, 124, 8);
     },
     "metadata is damaged"},
};

class ChdHostileTest : public ImageTest, public ::testing::WithParamInterface<hostile_case> {};

TEST_P(ChdHostileTest, RefusesWithItsReason) {
  const hostile_case& c = GetParam();
  bytes file = chd_writer::write_chd(chd_writer::from_iso(small_iso(), 1), c.options);
  if (c.damage) c.damage(file);
  const fs::path path = dir_ / "disc.chd";
  testing_support::write_file(path, file);
  disc_image disc;
  std::string why;
  const bool opened = open_disc(path, &disc, &why);
  use_disc(path);
  std::string printed;
  const result_t r = read("RESULT.PRG", 0, 5000, 0, &printed);
  if (c.reason == nullptr) {
    EXPECT_TRUE(opened) << why;
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 5000, pattern(5000, 7).begin()));
  } else {
    EXPECT_FALSE(opened);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(printed, not_found("RESULT.PRG"));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ChdHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged hunk that the volume does not need at open fails the read that
// needs it, not the open.
TEST_F(ImageTest, DamagedHunkInAFileFailsItsRead) {
  const bytes iso = small_iso();
  const uint32_t file_hunk =
      static_cast<uint32_t>(get_be(iso, record_of(iso, "RESULT.PRG;1") + 6, 4));
  chd_writer::options o;
  o.short_hunk = static_cast<int>(file_hunk) + 1;
  const fs::path path = dir_ / "disc.chd";
  testing_support::write_file(path, chd_writer::write_chd(chd_writer::from_iso(iso, 1), o));
  use_disc(path);
  EXPECT_EQ(read("RESULT.PRG", 0, 2048, 0), 0);
  EXPECT_EQ(read("RESULT.PRG", 0, 5000, 0), -601);
  EXPECT_EQ(read("RESULT.PRG", 1, 5000, 0), -601);
}

#else

TEST_F(ImageTest, ChdIsRefusedWhenNotBuiltIn) {
  const fs::path path = dir_ / "disc.chd";
  testing_support::write_file(path, chd_writer::write_chd(chd_writer::from_iso(small_iso(), 1)));
  disc_image disc;
  std::string why;
  EXPECT_FALSE(open_disc(path, &disc, &why));
  EXPECT_EQ(why, "CHD support is not built in");
  EXPECT_STREQ(disc_image_kinds(), "ISO, BIN, CUE, MDS/MDF, CCD/IMG, NRG, CDI, ECM (no CHD)");
}

#endif

}  // namespace
