// Memory running out while a source is opened or a file looked up on it:
// whichever allocation fails, the source opens, or is unreadable for want of
// memory; it is never taken for something that is not a disc, nor for
// damage, and nothing throws. The allocator of this test program fails every
// allocation after the first n.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "disc/source/disc_source.h"
#include "disc/source/game_file.h"
#include "support/disc_builder.h"
#include "support/image_writers.h"
#include "texts/reasons.h"
#ifdef TESK_CHD
#include "support/chd_writer.h"
#endif

namespace {

// Allocations left to succeed before every later one fails; negative: all succeed.
long g_allowed = -1;

}  // namespace

// Every form of new and delete is replaced, so that none is left to a
// sanitizer's own allocator.
void* operator new(size_t size) {
  if (g_allowed == 0) throw std::bad_alloc();
  if (g_allowed > 0) --g_allowed;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Whatever the compiler sees of both, they pair malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace disc_builder;
namespace fs = std::filesystem;

// What a call made with n allocations allowed came to.
template <typename Call>
auto with_allowed(long n, Call call) {
  g_allowed = n;
  struct restore {
    ~restore() { g_allowed = -1; }
  } restored;
  return call();
}

// The sources: a folder and an image of each kind, all holding RESULT.PRG.
std::vector<fs::path> write_sources(const fs::path& dir) {
  const bytes iso = build_iso({{"RESULT.PRG;1", pattern(700, 1)}});
  std::vector<fs::path> given;
  fs::create_directory(dir / "folder");
  testing_support::write_file(dir / "folder" / "RESULT.PRG", pattern(700, 1));
  given.push_back(dir / "folder");
  testing_support::write_file(dir / "disc.iso", iso);
  given.push_back(dir / "disc.iso");
  testing_support::write_file(dir / "track.bin", image_writers::raw_sectors(iso, 1));
  const std::string sheet =
      "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  testing_support::write_file(dir / "disc.cue", bytes(sheet.begin(), sheet.end()));
  given.push_back(dir / "disc.cue");
  for (const image_writers::variant& v : image_writers::kVariants) {
    for (const char* name : {"mds_2352_mode1", "ccd_mode1", "nrg_ner5_dao_2048", "cdi_v4_2448",
                             "ecm_mode1", "raw_2336"}) {
      if (std::string(v.name) != name) continue;
      fs::create_directory(dir / name);
      given.push_back(image_writers::write_variant(v, iso, dir / name));
    }
  }
#ifdef TESK_CHD
  testing_support::write_file(dir / "disc.chd",
                              chd_writer::write_chd(chd_writer::from_iso(iso, 1)));
  given.push_back(dir / "disc.chd");
#endif
  return given;
}

TEST(OutOfMemory, SourcesOpenOrAreUnreadable) {
  testing_support::temp_dir dir;
  for (const fs::path& path : write_sources(dir.path())) {
    SCOPED_TRACE(path.filename().string());
    for (long n = 0;; ++n) {
      SCOPED_TRACE(n);
      reason why;
      std::unique_ptr<disc_source> source;
      source_outcome outcome = source_outcome::opened;
      EXPECT_NO_THROW(outcome = with_allowed(n, [&] { return open_source(path, &source, &why); }));
      EXPECT_EQ(source != nullptr, outcome == source_outcome::opened);
      if (outcome == source_outcome::opened) break;
      if (outcome == source_outcome::unreadable) {
        EXPECT_EQ(why.id, reason_id::out_of_memory) << reason_text(why);
      } else {
        // The host's file opening tells no shortage of its own.
        EXPECT_TRUE(why.id == reason_id::not_openable_as_file ||
                    why.id == reason_id::data_file_unopenable ||
                    why.id == reason_id::cue_track_not_a_file)
            << reason_text(why);
      }
    }
    std::unique_ptr<disc_source> source;
    ASSERT_EQ(open_source(path, &source), source_outcome::opened);
    for (long n = 0;; ++n) {
      SCOPED_TRACE(n);
      game_file_lookup lookup;
      EXPECT_NO_THROW(
          lookup = with_allowed(n, [&] { return find_game_file(source.get(), "RESULT.PRG"); }));
      if (lookup.outcome == lookup_outcome::found) break;
      EXPECT_EQ(lookup.outcome, lookup_outcome::unreadable);
      EXPECT_EQ(lookup.why.id, reason_id::out_of_memory) << reason_text(lookup.why);
    }
  }
}

}  // namespace
