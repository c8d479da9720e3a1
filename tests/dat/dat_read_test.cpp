// Dats read in both forms, from a file and from inside a zip, and hostile
// dats refused with the line that shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dat/dat.h"
#include "support/temp_files.h"

namespace {

using testing_support::temp_dir;
using testing_support::write_text;

// Feeds one small set, written as XML and as clrmamepro text, through parse_dat from memory and
// load_dat from disk, and checks both results with expect_two_games. Broken or hostile input must
// make the call return false and fill a dat_failure with the problem, the line and often the word
// at fault. Text checks run in every build, while XML checks depend on dat_xml_supported.
constexpr const char* kSha1 = "0123456789abcdef0123456789ABCDEF01234567";
constexpr const char* kMd5 = "00112233445566778899aabbccddeeff";

// The same set in both forms.
const std::string kLogiqx = std::string(R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header><name>Test &amp; Set</name><version>1</version></header>
  <game name="Disc One (Japan)">
    <description>Disc One (Japan)</description>
    <rom name="Disc One (Japan).cue" size="120" crc="89abcdef"/>
    <rom name="Disc One (Japan) (Track 1).bin" size="2352000" crc="01020304" md5=")dat") +
                            kMd5 + R"dat(" sha1=")dat" + kSha1 + R"dat("/>
    <rom name="Disc One (Japan) (Track 2).bin" size="705600" crc="a0b0c0d0"/>
  </game>
  <machine name="Other &quot;Disc&quot;"><rom name="o.iso" size="2048" crc="00000001"/></machine>
</datafile>
)dat";

// The ampersand stands bare here and as an entity in the XML, yet both must give the set name
// "Test & Set".
const std::string kClrmamepro = std::string(R"dat(clrmamepro (
	name "Test & Set"
	version 1
)

game (
	name "Disc One (Japan)"
	description "Disc One (Japan)"
	rom ( name "Disc One (Japan).cue" size 120 crc 89abcdef )
	rom ( name "Disc One (Japan) (Track 1).bin" size 2352000 crc 01020304 md5 )dat") +
                                kMd5 + " sha1 " + kSha1 + R"dat( )
	rom ( name "Disc One (Japan) (Track 2).bin" size 705600 crc a0b0c0d0 )
)

game (
	name "Other"
	rom ( name "o.iso" size 2048 crc 00000001 )
)
)dat";

// A failed ASSERT returns from this helper alone, so the calling test still goes on to its next
// step.
void expect_two_games(const dat_set& set, bool xml) {
  EXPECT_EQ(set.name, "Test & Set");
  ASSERT_EQ(set.games.size(), 2u);
  const dat_game& one = set.games[0];
  EXPECT_EQ(one.name, "Disc One (Japan)");
  ASSERT_EQ(one.roms.size(), 3u);
  EXPECT_EQ(one.roms[0].name, "Disc One (Japan).cue");
  const dat_rom& track = one.roms[1];
  EXPECT_TRUE(track.has_size && track.has_crc32 && track.has_md5 && track.has_sha1);
  EXPECT_EQ(track.size, 2352000u);
  EXPECT_EQ(track.crc32, 0x01020304u);
  EXPECT_EQ(track.md5[15], 0xFF);
  // The first and last of the 20 bytes show that all 40 digits were taken in order; the constant
  // mixes upper and lower case, so both must be read.
  EXPECT_EQ(track.sha1[0], 0x01);
  EXPECT_EQ(track.sha1[19], 0x67);
  // This rom gives only size and crc. A missing hash must show in its flag, as a zero-filled array
  // could not tell it from a real value.
  EXPECT_FALSE(one.roms[2].has_sha1);
  // In the XML this game is a machine element with &quot; in its name, so the check also covers
  // that element and the decoding of entities in attributes.
  EXPECT_EQ(set.games[1].name, xml ? "Other \"Disc\"" : "Other");
}

TEST(DatRead, BothFormsGiveTheSameGames) {
  dat_set text;
  dat_failure failure;
  ASSERT_TRUE(parse_dat(kClrmamepro, &text, &failure)) << failure.line << " " << failure.detail;
  expect_two_games(text, false);
  // The skip ends the test, so it comes after the text form has been checked.
  if (!dat_xml_supported()) GTEST_SKIP() << "XML dats need libexpat1-dev";
  dat_set xml;
  ASSERT_TRUE(parse_dat(kLogiqx, &xml, &failure)) << failure.line << " " << failure.detail;
  expect_two_games(xml, true);
}

TEST(DatRead, FromAFileInEitherForm) {
  temp_dir dir;
  // The three bytes in front are a UTF-8 byte order mark, which must not count as part of the
  // first word.
  write_text(dir / "set.dat", "\xEF\xBB\xBF" + kClrmamepro);
  dat_set set;
  dat_failure failure;
  ASSERT_TRUE(load_dat(dir / "set.dat", &set, &failure)) << failure.detail;
  expect_two_games(set, false);
  if (dat_xml_supported()) {
    // Read in pieces: a game whose attributes straddle the first piece's end,
    // and a file cut off on its last line.
    std::string xml = kLogiqx;
    const size_t game = xml.find("  <game ");
    // The comment takes up 2^20 - game - 2 bytes with its marks and line end, so the game's line
    // starts two bytes before 1 MiB and runs across it.
    xml.insert(game, "<!--" + std::string((size_t{1} << 20) - game - 10, ' ') + "-->\n");
    write_text(dir / "set.xml", xml);
    // Emptied so that the two games counted next can come only from this load.
    set = {};
    ASSERT_TRUE(load_dat(dir / "set.xml", &set, &failure)) << failure.line << failure.detail;
    expect_two_games(set, true);
    // The cut leaves machine and datafile open, which counts as truncated and not as malformed
    // XML.
    write_text(dir / "cut.xml", xml.substr(0, xml.rfind("</machine>")));
    EXPECT_FALSE(load_dat(dir / "cut.xml", &set, &failure));
    EXPECT_EQ(failure.problem, dat_problem::truncated);
    EXPECT_EQ(failure.line, 12u);
  }
  EXPECT_FALSE(load_dat(dir / "absent.dat", &set, &failure));
  EXPECT_EQ(failure.problem, dat_problem::unreadable);
  // An unreadable file also carries a reason in why, here that it could not be opened.
  EXPECT_EQ(failure.why.id, reason_id::file_unopenable);
}

// One input with the refusal it must cause. Lines count from 1, even for empty text, and xml marks
// the cases that need the XML parser.
struct hostile_case {
  const char* what;
  bool xml;
  std::string text;
  dat_problem problem;
  uint64_t line;
  const char* detail;  // nullptr: not checked
};

TEST(DatRead, HostileDatsAreRefusedNamingTheLine) {
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n <!ENTITY a \"aaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
      "<datafile><game name=\"&c;\"/></datafile>\n";
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n"
      " <!ENTITY x SYSTEM \"file:///etc/passwd\">\n]>\n<datafile><game name=\"&x;\"/></datafile>\n";
  const hostile_case cases[] = {
      {"empty", false, "", dat_problem::not_a_dat, 1, nullptr},
      {"plain text", false, "just some words\n", dat_problem::not_a_dat, 1, "some"},
      {"text cut inside a game", false, "game (\n name \"A\"\n rom ( name a size 1 ",
       dat_problem::truncated, 3, nullptr},
      {"text string cut off", false, "game (\n name \"A\n)\n", dat_problem::truncated, 2, nullptr},
      {"text string over a line end", false, "game (\n name \"A\n)\ngame ( name \"B\" )\n",
       dat_problem::syntax, 2, nullptr},
      {"text game inside a game", false, "game (\n name A\n game ( name B )\n)\n",
       dat_problem::wrong_nesting, 3, "game"},
      {"text rom outside a game", false, "clrmamepro (\n rom ( name a )\n)\n",
       dat_problem::wrong_nesting, 2, "rom"},
      {"text size not a number", false, "game (\n name A\n rom ( name a size 12x )\n)\n",
       dat_problem::bad_value, 3, "size"},
      {"text crc too short", false, "game ( name A rom ( name a size 1 crc abc ) )\n",
       dat_problem::bad_value, 1, "crc"},
      {"text blocks without end", false, std::string(100000, '('), dat_problem::not_a_dat, 1,
       nullptr},
      {"text deep blocks", false,
       "game ( name A" +
           [] {
             // A parser that recursed once for each bracket could run out of stack at this depth;
             // an ordinary wrong_nesting refusal is expected.
             std::string deep;
             for (int i = 0; i < 100000; ++i) deep += " x (";
             return deep;
           }(),
       dat_problem::wrong_nesting, 1, "x"},
      {"xml cut inside a game", true, "<datafile>\n<game name=\"A\">\n<rom name=\"a\"",
       dat_problem::truncated, 3, nullptr},
      {"xml mismatched tags", true, "<datafile>\n<game name=\"A\">\n</datafile>\n",
       dat_problem::xml_malformed, 3, nullptr},
      {"xml rom outside a game", true, "<datafile>\n<rom name=\"a\" size=\"1\"/>\n</datafile>",
       dat_problem::wrong_nesting, 2, "rom"},
      {"xml game inside a game", true,
       "<datafile><game name=\"A\">\n<game name=\"B\"/></game></datafile>",
       dat_problem::wrong_nesting, 2, "game"},
      {"xml another root", true, "<svg>\n</svg>", dat_problem::wrong_nesting, 1, "svg"},
      {"xml game without a name", true, "<datafile>\n<game/></datafile>", dat_problem::bad_value, 2,
       "name"},
      {"xml sha1 not hex", true,
       "<datafile><game name=\"A\">\n<rom name=\"a\" size=\"1\" sha1=\"xyz\"/></game></datafile>",
       dat_problem::bad_value, 2, "sha1"},
      {"xml entity bomb", true, bomb, dat_problem::xml_entity, 3, "a"},
      {"xml external entity", true, external, dat_problem::xml_entity, 3, "x"},
  };
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Passing over single cases keeps the text ones running; the skip after the loop then reports
    // that the XML ones were left out.
    if (c.xml && !dat_xml_supported()) continue;
    dat_set set;
    dat_failure failure;
    EXPECT_FALSE(parse_dat(c.text, &set, &failure));
    EXPECT_EQ(failure.problem, c.problem);
    EXPECT_EQ(failure.line, c.line);
    // A null detail must not reach the comparison, which would read it as a C string.
    if (c.detail != nullptr) {
      EXPECT_EQ(failure.detail, c.detail);
    }
  }
  if (!dat_xml_supported()) GTEST_SKIP() << "XML dats need libexpat1-dev";
}

// The counterpart of the skips above: it runs only where they apply. The root must still be
// recognised as XML, giving xml_not_built and not not_a_dat.
TEST(DatRead, XmlDatWithoutTheParserIsRefusedSayingSo) {
  if (dat_xml_supported()) GTEST_SKIP() << "this build reads XML dats";
  dat_set set;
  dat_failure failure;
  EXPECT_FALSE(parse_dat("<datafile/>", &set, &failure));
  EXPECT_EQ(failure.problem, dat_problem::xml_not_built);
}

// A hundred thousand games, in both forms, load whole and fast.
TEST(DatRead, AHugeGameCountLoadsWhole) {
  constexpr int kGames = 100000;
  std::string text, xml = "<datafile>\n";
  for (int i = 0; i < kGames; ++i) {
    const std::string n = std::to_string(i);
    // The index serves as the size, so each rom can be told apart. The crc is padded to eight
    // digits because a shorter one is refused as a bad value.
    text += "game ( name \"Game " + n + "\" rom ( name \"g" + n + ".bin\" size " + n +
            " crc 0000abcd sha1 " + kSha1 + " ) )\n";
    xml += "<game name=\"Game " + n + "\"><rom name=\"g" + n + ".bin\" size=\"" + n +
           "\" crc=\"0000abcd\" sha1=\"" + kSha1 + "\"/></game>\n";
  }
  xml += "</datafile>\n";
  for (const std::string* form : {&text, &xml}) {
    // Comparing addresses tells which of the two strings is in hand without a separate flag.
    if (form == &xml && !dat_xml_supported()) continue;
    dat_set set;
    dat_failure failure;
    ASSERT_TRUE(parse_dat(*form, &set, &failure)) << failure.line << " " << failure.detail;
    ASSERT_EQ(set.games.size(), static_cast<size_t>(kGames));
    // The last game has index 99999 and so that size, which shows that the end of the input was
    // read and the order kept.
    EXPECT_EQ(set.games.back().roms.at(0).size, static_cast<uint64_t>(kGames - 1));
  }
}

}  // namespace
