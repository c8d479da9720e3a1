/*
 * Holds the wording of failure codes and notes in Japanese and English, and picks a text for the
 * language chosen for the run. Each lookup walks a constant table by id and then reads the
 * language flag in run_state(), so a change of language affects the next lookup but not strings
 * already built. Codes also carry a stable name that doesn't depend on the language, which
 * errormes.cpp passes on as the key of a failure. An id without a row gives a fallback text, not
 * an error.
 */
#include "texts/messages.h"

#include "common/run_context.h"
#include "texts/placeholders.h"

namespace {

// A note of the command line's in both languages.
struct note_message {
  // The key note_row compares. With two rows for one note, the later one would never be reached.
  note id;
  // Both wordings must take their "%s" in the same order, because note_line hands out its
  // arguments by position in either language. report_note also looks for "%s" in the current
  // wording to decide whether to append the detail, so a placeholder in one language only would
  // make the two lines differ in form.
  const char* japanese;
  const char* english;
};

// Messages of the codes of -200 and below, and of the drive code.
struct coded_message {
  result_t code;
  // The joiner stands between the Japanese text and a label. English command-line text puts the
  // label in parentheses instead, as in "invalid argument (errormes)".
  code_message text;
};
// In each row the order is Japanese text, joiner, English text, stable name. For RES_NOT_FOUND
// with the label q:\A.PRG, the dialogue prints the Japanese text, "> " and the whole path. The
// English command line recognises a logical path, drops the joiner and tells "A.PRG: file not
// found". The drive code's joiner is empty because errormes reports that code without a label.
constexpr coded_message kCodeMessages[] = {
    {RES_BAD_DRIVE, {"ドライブが無効です。", "", "invalid drive", "invalid_drive"}},
    {RES_NOT_FOUND, {"ファイルが見つかりません。", "> ", "file not found", "file_not_found"}},
    {RES_UNSUPPORTED,
     {"このファイルは非対応です。", "> ", "file not supported", "file_unsupported"}},
    {RES_BAD_ARG, {"不正な引数が入力されました。", "in ", "invalid argument", "invalid_argument"}},
    {RES_NO_MEMORY,
     {"メモリが確保できません。", "in ", "memory cannot be obtained", "out_of_memory"}},
    {RES_BAD_REFERENCE,
     {"参照位置が正しくありません。", "in ", "bad reference position", "bad_reference"}},
    {RES_OUT_OF_DATA,
     {"データ領域を超えました。", "in ", "data area exceeded", "data_area_exceeded"}},
    {RES_READ_FAILED, {"ファイルの読み込みに失敗しました。", "in ", "read failed", "read_failed"}},
    {RES_WRITE_FAILED,
     {"ファイルの書き込みに失敗しました。", "in ", "write failed", "write_failed"}},
};

// The notes; "%s" in a note stands for its detail.
constexpr note_message kNotes[] = {
    {note::kept, "既存のファイルを残しました。", "kept: the file exists"},
    {note::not_written, "書き込まれていません。", "not written"},
    {note::not_a_file, "書き込まれていません。この名前はファイルではないものが使っています。",
     "not written: the name is taken by something that is not a file"},
    {note::not_on_disc, "このディスクにありません。グループ %s を飛ばしました。",
     "not on this disc: group %s skipped"},
    {note::no_group, "このディスクに画像のグループが見つかりません。",
     "no picture group found on this disc"},
    {note::not_a_disc, "ディスクのフォルダーでもイメージでもありません。",
     "not a disc folder or image"},
    {note::damaged, "ディスクイメージが壊れています: %s", "%s"},
    {note::cannot_make_folder, "フォルダーを作れません。", "cannot make the folder"},
    {note::no_such_disc, "ディスクのフォルダーもイメージもありません。",
     "no such disc folder or image"},
    {note::unknown_option, "不明なオプションです: '%s'", "unknown option '%s'"},
    {note::ambiguous_option, "どのオプションか決まりません: '%s'", "ambiguous option '%s'"},
    {note::bad_groups,
     "グループの指定が正しくありません: '%s' (1 から 4 の番号をコンマで区切るか all)",
     "invalid group list '%s' (numbers 1 to 4 separated by commas, or all)"},
    {note::bad_format, "形式が正しくありません: '%s' (bmp か png)",
     "invalid format '%s' (bmp or png)"},
    {note::needs_value, "オプション '%s' には値が必要です", "option '%s' needs a value"},
    {note::takes_no_value, "オプション '%s' は値を取りません", "option '%s' takes no value"},
    {note::empty_output, "出力フォルダーが空です", "the output folder is empty"},
    {note::empty_report, "レポートのファイル名が空です", "the report's file name is empty"},
    {note::no_sha256,
     "この版は SHA-256 を計算できないので --checksums は使えません (%s を入れて作り直してください)",
     "--checksums needs SHA-256, which this build lacks (build it with %s installed)"},
    {note::no_source, "SOURCE がありません", "no SOURCE given"},
    {note::no_such_source, "ディスクのフォルダーもイメージもありません: %s",
     "no such disc folder or image: %s"},
    {note::no_subfolder, "サブフォルダーの名前が作れません: %s", "no subfolder name for %s"},
    {note::shared_subfolder, "%s と %s が同じサブフォルダー %s を使うことになります",
     "sources %s and %s would share the subfolder %s"},
    {note::into_source,
     "%s の画像がソース %s の中に書き込まれます。-o でフォルダーを選んでください",
     "the pictures of %s would go into the source %s; choose a folder with -o"},
    {note::over_source,
     "画像 %s の書き込みでソース %s が壊れることになります。-o でフォルダーを選んでください",
     "the picture %s would overwrite the source %s; choose a folder with -o"},
    {note::playlist_unreadable, "プレイリストを読めません: %s", "cannot read the playlist %s"},
    {note::playlist_nested, "%s: プレイリストの中にプレイリストがあります: %s",
     "%s: a playlist inside a playlist: %s"},
    {note::playlist_empty, "%s: プレイリストにディスクがありません",
     "%s: the playlist names no disc"},
    {note::try_help, "詳しくは 'tesk-extract --help' を実行してください。",
     "Try 'tesk-extract --help' for more information."},
    {note::write_error, "書き込みエラー: %s", "write error: %s"},
    {note::report_unwritten, "レポート %s を書けません", "cannot write the report %s"},
    {note::checksums_unwritten, "%s を書けません", "cannot write %s"},
    {note::out_of_memory, "メモリが確保できません。", "out of memory"},
    {note::summary, "ソース: 読んだもの %s、失敗 %s。画像: 書いたもの %s、残したもの %s、失敗 %s",
     "sources: %s read, %s failed; pictures: %s written, %s kept, %s failed"},
    {note::press_enter, "Enter で終わります。", "Press Enter to close."},
    {note::inside_archive,
     "アーカイブの中のエントリーを指すことには対応していません。アーカイブそのものを指定してくださ"
     "い: %s",
     "an entry inside an archive cannot be named; give the archive itself: %s"},
    {note::verify_matches, "\"%s\" と一致します", "matches \"%s\""},
    {note::verify_track_differs, "一致しません: トラック %s が \"%s\" と違います (SHA-1 %s)",
     "does not match: track %s differs from \"%s\" (SHA-1 %s)"},
    {note::verify_cue_differs, "一致しません: キューシートが \"%s\" と違います (SHA-1 %s)",
     "does not match: the cue sheet differs from \"%s\" (SHA-1 %s)"},
    {note::verify_track_missing, "一致しません: トラック %s がありません (\"%s\" にはあります)",
     "does not match: track %s of \"%s\" is missing"},
    {note::verify_not_in_dat, "dat にありません", "not in the dat"},
    {note::verify_unreadable, "読めません", "unreadable"},
    {note::verify_not_checked, "検査できません", "not checked"},
    {note::verify_intact, "壊れていません", "intact"},
    {note::verify_damaged, "壊れています", "damaged"},
    {note::empty_dat, "dat のファイル名が空です", "the dat's file name is empty"},
    {note::dat_unreadable, "dat %s を読めません", "cannot read the dat %s"},
    {note::dat_refused, "%s:%s: dat ではありません: %s", "%s:%s: not a dat: %s"},
    {note::dat_not_a_dat, "Logiqx XML でも clrmamepro のテキストでもありません",
     "neither Logiqx XML nor clrmamepro text"},
    {note::dat_no_xml,
     "XML の dat ですが、この版は XML を読めません (%s を入れて作り直してください)",
     "an XML dat, which this build cannot read (build it with %s installed)"},
    {note::dat_xml_malformed, "XML が正しくありません: %s", "malformed XML: %s"},
    {note::dat_xml_entity, "XML が実体 '%s' を宣言しています (実体は展開しません)",
     "the XML declares the entity '%s', which is never expanded"},
    {note::dat_out_of_place, "'%s' の位置が正しくありません", "'%s' out of place"},
    {note::dat_truncated, "要素の途中でファイルが終わっています",
     "the file ends inside an element"},
    {note::dat_bad_value, "%s の値が正しくありません", "the %s given is not one"},
    {note::dat_syntax, "予期しない '%s'", "unexpected '%s'"},
    {note::dat_none_inside, "アーカイブに .dat も .xml のファイルもありません",
     "the archive holds no .dat or .xml file"},
    {note::dat_several_inside, "アーカイブに dat が複数あります (%s など)",
     "the archive holds more than one dat, %s among them"},
};

const char* text_of(const note_message& m) { return texts_japanese() ? m.japanese : m.english; }

// A linear search that gives nullptr for a note without a row, so callers must test the result
// before using it.
const note_message* note_row(note text) {
  for (const note_message& m : kNotes) {
    if (m.id == text) return &m;
  }
  return nullptr;
}

}  // namespace

// The flag is part of the run's state. Both errormes_to_stderr and errormes_set_japanese end up
// here.
void texts_set_japanese(bool japanese) { run_state().japanese = japanese; }

// Read afresh on each lookup. The dialogue branch of errormes doesn't ask: it prints the Japanese
// member directly, whatever the flag says.
bool texts_japanese() { return run_state().japanese; }

// The reference stays valid for the whole program, since it points into the constant table or to
// the static fallback. errormes relies on this when it keeps the reference while building its
// line.
const code_message& code_message_of(result_t code) {
  // Must be static, as a reference to it is returned. Its Japanese text is empty, so the dialogue
  // shows only "in " and the label for a code without a row, while English says "failed". errormes
  // also gets this entry on purpose-built calls with RES_REPORTED, which has no row.
  static constexpr code_message kUnknown = {"", "in ", "failed", "failed"};
  for (const coded_message& m : kCodeMessages) {
    // Only an exact match counts; a code lying between two known ones goes to the fallback.
    if (m.code == code) return m.text;
  }
  return kUnknown;
}

const char* code_text(const code_message& message) {
  return texts_japanese() ? message.japanese : message.english;
}

// Gives the stored UTF-8 literal with any "%s" still in it and not yet in the output's encoding.
// The pointer needs no freeing, and an unknown note gives "" and never nullptr, so callers can
// build a string from it directly.
const char* note_text(note text) {
  const note_message* m = note_row(text);
  return m != nullptr ? text_of(*m) : "";
}

// Ignores the language flag, so the result is the same in a Japanese run. Placeholders are left
// unfilled, and an unknown note gives "".
const char* note_english(note text) {
  const note_message* m = note_row(text);
  return m != nullptr ? m->english : "";
}

// The views in args need to live only for this call, because the callback copies each one into a
// string. For note::summary the arguments "3", "1", "10", "2", "0" give "sources: 3 read, 1
// failed; pictures: 10 written, 2 kept, 0 failed".
std::string note_line(note text, std::initializer_list<std::string_view> args) {
  return fill_placeholders(note_text(text), true, [&](size_t index, char) {
    // A placeholder beyond the last argument becomes empty text instead of reading past the list:
    // report_note passes a single detail, so index 1 would give "". Arguments left over are never
    // asked for.
    return index < args.size() ? std::string(args.begin()[index]) : std::string();
  });
}
