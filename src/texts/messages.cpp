#include "texts/messages.h"

#include <vector>

#include "common/ascii.h"
#include "common/run_context.h"
#include "texts/con_out.h"

namespace {

// One message in both languages: a failure code's (the dialogue's Japanese
// text) or a note of the command line's.
struct message {
  result_t code;  // always 0: the rows keep the shape of the code messages'
  note id;
  const char* japanese;
  const char* joiner;  // always empty
  const char* english;
};

// Messages of the codes of -200 and below, and of the drive code.
struct coded_message {
  result_t code;
  code_message text;
};
constexpr coded_message kCodeMessages[] = {
    {RES_BAD_DRIVE, {"ドライブが無効です。", "", "invalid drive"}},
    {RES_NOT_FOUND, {"ファイルが見つかりません。", "> ", "file not found"}},
    {RES_UNSUPPORTED, {"このファイルは非対応です。", "> ", "file not supported"}},
    {RES_BAD_ARG, {"不正な引数が入力されました。", "in ", "invalid argument"}},
    {RES_NO_MEMORY, {"メモリが確保できません。", "in ", "memory cannot be obtained"}},
    {RES_BAD_REFERENCE, {"参照位置が正しくありません。", "in ", "bad reference position"}},
    {RES_OUT_OF_DATA, {"データ領域を超えました。", "in ", "data area exceeded"}},
    {RES_READ_FAILED, {"ファイルの読み込みに失敗しました。", "in ", "read failed"}},
    {RES_WRITE_FAILED, {"ファイルの書き込みに失敗しました。", "in ", "write failed"}},
};

// The notes, then the reasons; "%s" in a note stands for its detail.
constexpr message kMessages[] = {
    {0, note::kept, "既存のファイルを残しました。", "", "kept: the file exists"},
    {0, note::not_written, "書き込まれていません。", "", "not written"},
    {0, note::not_a_file, "書き込まれていません。この名前はファイルではないものが使っています。",
     "", "not written: the name is taken by something that is not a file"},
    {0, note::not_on_disc, "このディスクにありません。グループ %s を飛ばしました。", "",
     "not on this disc: group %s skipped"},
    {0, note::no_group, "このディスクに画像のグループが見つかりません。", "",
     "no picture group found on this disc"},
    {0, note::not_a_disc, "ディスクのフォルダーでもイメージでもありません。", "",
     "not a disc folder or image"},
    {0, note::damaged, "ディスクイメージが壊れています: %s", "", "%s"},
    {0, note::cannot_make_folder, "フォルダーを作れません。", "", "cannot make the folder"},
    {0, note::unknown_option, "不明なオプションです: '%s'", "", "unknown option '%s'"},
    {0, note::ambiguous_option, "どのオプションか決まりません: '%s'", "", "ambiguous option '%s'"},
    {0, note::bad_groups,
     "グループの指定が正しくありません: '%s' (1 から 4 の番号をコンマで区切るか all)", "",
     "invalid group list '%s' (numbers 1 to 4 separated by commas, or all)"},
    {0, note::bad_format, "形式が正しくありません: '%s' (bmp か png)", "",
     "invalid format '%s' (bmp or png)"},
    {0, note::needs_value, "オプション '%s' には値が必要です", "", "option '%s' needs a value"},
    {0, note::takes_no_value, "オプション '%s' は値を取りません", "", "option '%s' takes no value"},
    {0, note::empty_output, "出力フォルダーが空です", "", "the output folder is empty"},
    {0, note::no_source, "SOURCE がありません", "", "no SOURCE given"},
    {0, note::no_such_source, "ディスクのフォルダーもイメージもありません: %s", "",
     "no such disc folder or image: %s"},
    {0, note::no_subfolder, "サブフォルダーの名前が作れません: %s", "", "no subfolder name for %s"},
    {0, note::shared_subfolder, "%s と %s が同じサブフォルダー %s を使うことになります", "",
     "sources %s and %s would share the subfolder %s"},
    {0, note::into_source,
     "%s の画像がソース %s の中に書き込まれます。-o でフォルダーを選んでください", "",
     "the pictures of %s would go into the source %s; choose a folder with -o"},
    {0, note::playlist_unreadable, "プレイリストを読めません: %s", "",
     "cannot read the playlist %s"},
    {0, note::playlist_nested, "%s: プレイリストの中にプレイリストがあります: %s", "",
     "%s: a playlist inside a playlist: %s"},
    {0, note::playlist_empty, "%s: プレイリストにディスクがありません", "",
     "%s: the playlist names no disc"},
    {0, note::try_help, "詳しくは 'tesk-extract --help' を実行してください。", "",
     "Try 'tesk-extract --help'."},
    {0, note::write_error, "書き込みエラー: %s", "", "write error: %s"},
    {0, note::out_of_memory, "メモリが確保できません。", "", "out of memory"},
    // Reasons of the disc layer: its English text with %u for a number and %s
    // for a part that is itself a reason or a name, then the Japanese.
    {0, note::reason, "CHD のヘッダーが途中で切れています", "", "CHD header is cut off"},
    {0, note::reason, "CHD ファイルではありません", "", "not a CHD file"},
    {0, note::reason, "CHD の版 %u には対応していません", "", "CHD version %u is not supported"},
    {0, note::reason, "CHD のヘッダーの長さが正しくありません", "",
     "CHD header has a wrong length"},
    {0, note::reason, "CHD が CD ではなくハードディスクのイメージです", "",
     "CHD is a hard-disk image, not a CD"},
    {0, note::reason, "CHD のハンクの大きさがありえない値です", "",
     "CHD has an impossible hunk size"},
    {0, note::reason, "CHD の論理サイズがありえない値です", "",
     "CHD has an impossible logical size"},
    {0, note::reason, "CHD のマップがファイルの外にあります", "", "CHD map lies outside the file"},
    {0, note::reason, "CHD のメタデータがファイルの外にあります", "",
     "CHD metadata lies outside the file"},
    {0, note::reason, "CHD に親ファイルが要ります", "", "CHD needs a parent file"},
    {0, note::reason, "CHD のマップが途中で切れています", "", "CHD map is cut off"},
    {0, note::reason, "CHD のマップを読めません", "", "CHD map cannot be read"},
    {0, note::reason, "CHD のマップが壊れています", "", "CHD map is damaged"},
    {0, note::reason, "ハンクに要る長さを超えています", "", "longer than its hunks can need"},
    {0, note::reason, "CRC が合いません", "", "its CRC does not match"},
    {0, note::reason, "CHD のハンクがファイルの終わりより後にあります", "",
     "CHD hunk lies past the end of the file"},
    {0, note::reason, "CHD のメタデータが壊れています", "", "CHD metadata is damaged"},
    {0, note::reason, "CHD のディスク構成は読めない種類です", "",
     "CHD holds a disc layout that is not read"},
    {0, note::reason, "CHD のトラック一覧が壊れています", "", "CHD track list is damaged"},
    {0, note::reason, "CHD のトラック一覧に不明なトラックの種類があります", "",
     "CHD track list names an unknown track type"},
    {0, note::reason, "CHD のトラック一覧がデータと合いません", "",
     "CHD track list does not fit the data"},
    {0, note::reason, "CHD のデータトラックに 2048 バイトのセクターがありません", "",
     "CHD data track holds no 2048-byte sectors"},
    {0, note::reason, "CHD に CD のトラック一覧がありません", "", "CHD holds no CD track list"},
    {0, note::reason, "CHD にデータトラックがありません", "", "CHD holds no data track"},
    {0, note::reason, "CHD のデータトラックに ISO 9660 のボリュームがありません", "",
     "CHD data track holds no ISO 9660 volume"},
    {0, note::reason, "CHD の対応が組み込まれていません", "", "CHD support is not built in"},
    {0, note::reason, "CHD のハンク %u が壊れています: %s", "", "CHD hunk %u is damaged: %s"},
    {0, note::reason, "CHD のハンク %u はこのビルドで展開できないコーデック '%s' を使っています",
     "", "CHD hunk %u uses the codec '%s', which this build does not decode"},
    {0, note::reason, "CHD のハンク %u は不明なコーデック '%s' を使っています", "",
     "CHD hunk %u uses an unknown codec '%s'"},
    {0, note::reason, "圧縮データが壊れています", "", "damaged compressed data"},
    {0, note::reason, "このビルドで展開できないコーデックです", "",
     "a codec this build does not decode"},
    {0, note::reason, "読めません", "", "it cannot be read"},
    {0, note::reason, "ファイルとして開けません", "", "cannot be opened as a file"},
    {0, note::reason, "メモリが確保できません", "", "out of memory"},
    {0, note::reason, "cue シートのトラックファイル '%s' がありません", "",
     "the cue sheet's track file '%s' is missing"},
    {0, note::reason, "cue シートのトラックファイル '%s' は使えません: %s", "",
     "the cue sheet's track file '%s' is refused: %s"},
    {0, note::reason, "cue シートのトラックファイル '%s' をファイルとして開けません", "",
     "the cue sheet's track file '%s' cannot be opened as a file"},
    {0, note::reason,
     "cue シートのトラックファイル '%s' のシートが示す位置に ISO 9660 のボリュームがありません", "",
     "the cue sheet's track file '%s' holds no ISO 9660 volume where the sheet says"},
    {0, note::reason, "絶対パスです", "", "an absolute name"},
    {0, note::reason, "シートのフォルダーの外を指しています", "",
     "it leads out of the sheet's folder"},
    {0, note::reason, "名前が空です", "", "an empty name"},
    {0, note::reason, "ファイル名がありません", "", "no file name"},
    {0, note::reason,
     "ディスクイメージではありません: ISO 9660 のボリュームも、raw のデータトラックも、読める cue "
     "シートもありません",
     "", "not a disc image: no ISO 9660 volume, raw data track or readable cue sheet"},
    {0, note::reason, "ファイルを読めません", "", "the file cannot be read"},
    {0, note::reason, "フォルダーを読めません", "", "the folder cannot be read"},
    {0, note::reason, "ファイルを開けません", "", "the file cannot be opened"},
    {0, note::reason, "イメージを読めません", "", "the image cannot be read"},
    {0, note::reason, "イメージが途中で切れています", "", "the image is cut off"},
    {0, note::reason, "ファイルの途中でイメージが終わっています", "",
     "the image ends before the file does"},
    {0, note::reason, "データトラックが途中で切れています", "", "the data track is cut short"},
    {0, note::reason, "データトラックのセクターに mode 2 のサブヘッダーがありません", "",
     "the data track's sectors have no mode 2 subheader"},
    {0, note::reason, "データトラックが mode 2 form 2 です", "", "the data track is mode 2 form 2"},
    {0, note::reason, "データトラックのセクターに同期パターンがありません", "",
     "the data track's sectors have no sync pattern"},
    {0, note::reason, "データトラックのセクターが mode 1 でも mode 2 でもありません", "",
     "the data track's sectors are neither mode 1 nor mode 2"},
    {0, note::reason, "データファイルを開けません", "", "the data file cannot be opened"},
    {0, note::reason, "データファイルがトラックより短いです", "",
     "the data file is shorter than its track"},
    {0, note::reason, "不明なセクターサイズです", "", "unknown sector size"},
    {0, note::reason, "データトラックがそのファイルの終わりより後にあります", "",
     "the data track lies past the end of its file"},
    {0, note::reason, "データトラックがボリュームには短すぎます", "",
     "the data track is too short for a volume"},
    {0, note::reason, "データトラックに ISO 9660 のボリュームがありません", "",
     "the data track holds no ISO 9660 volume"},
    {0, note::reason, "ボリュームがデータトラックより大きいです", "",
     "the volume is larger than its data track"},
    {0, note::reason, "データトラックが後のセッションにあります", "",
     "the data track is in a later session"},
    {0, note::reason, "最初のトラックが LBA 0 から始まっていません", "",
     "the first track does not start at LBA 0"},
    {0, note::reason, "データトラックが LBA 0 より前から始まっています", "",
     "the data track starts before LBA 0"},
    {0, note::reason, "データトラックが空です", "", "the data track is empty"},
    {0, note::reason, "トラックが複数のファイルに分かれています", "",
     "the track is split over several files"},
    {0, note::reason, "DVD のイメージには対応していません", "", "DVD images are not supported"},
    {0, note::reason, "データがスクランブルされています", "", "the data is scrambled"},
    {0, note::reason, "ECM の中の ECM には対応していません", "", "ECM inside ECM is not supported"},
    {0, note::reason, "ECM Reloaded (ecmtool) のファイルには対応していません", "",
     "ECM Reloaded (ecmtool) files are not supported"},
    {0, note::reason, "ECM ファイルに ISO 9660 のボリュームを持つディスクイメージがありません", "",
     "the ECM file holds no disc image with an ISO 9660 volume"},
    {0, note::reason, "ECM ファイルが途中で切れています", "", "the ECM file is cut short"},
    {0, note::reason, "ECM ファイルが壊れています", "", "the ECM file is damaged"},
    {0, note::reason, "ECM ファイルの終わりの後にバイトがあります", "",
     "the ECM file has bytes after its end"},
    {0, note::reason, "ECM ファイルを読めません", "", "the ECM file cannot be read"},
    {0, note::reason, "ECM のチェックサムが合いません", "", "ECM checksum mismatch"},
    {0, note::reason, "CCD の記述ファイルが大きすぎます", "", "the CCD descriptor is too large"},
    {0, note::reason, "CCD の記述ファイルのセクション行が壊れています", "",
     "the CCD descriptor has a broken section line"},
    {0, note::reason, "CCD の記述ファイルの項目が多すぎます", "",
     "the CCD descriptor has too many entries"},
    {0, note::reason, "CCD の記述ファイルに [CloneCD] か [Disc] のセクションがありません", "",
     "the CCD descriptor lacks its [CloneCD] or [Disc] section"},
    {0, note::reason, "CCD の記述ファイルの項目数が正しくありません", "",
     "the CCD descriptor's entry count is wrong"},
    {0, note::reason, "CCD の項目に番号がありません", "", "a CCD entry lacks a number"},
    {0, note::reason, "CCD のイメージにデータトラックがありません", "",
     "the CCD image has no data track"},
    {0, note::reason, ".ccd の横に .img ファイルがありません", "", "no .img file beside the .ccd"},
    {0, note::reason, "DiscJuggler のトラック記録に開始の印がありません", "",
     "a DiscJuggler track record lacks its start mark"},
    {0, note::reason, "DiscJuggler のトラックのインデックス数が正しくありません", "",
     "a DiscJuggler track has a wrong index count"},
    {0, note::reason, "DiscJuggler のトラックの CD-Text の数が正しくありません", "",
     "a DiscJuggler track has a wrong CD-Text count"},
    {0, note::reason, "DiscJuggler の記述が途中で切れています", "",
     "the DiscJuggler descriptor is cut short"},
    {0, note::reason, "DiscJuggler の不明なトラックモードです", "",
     "unknown DiscJuggler track mode"},
    {0, note::reason, "DiscJuggler の不明なセクターサイズです", "",
     "unknown DiscJuggler sector size"},
    {0, note::reason, "イメージのトラックが途中で切れています", "",
     "a track of the image is cut short"},
    {0, note::reason, "DiscJuggler の記述がファイルの外にあります", "",
     "the DiscJuggler descriptor lies outside the file"},
    {0, note::reason, "DiscJuggler の記述が大きすぎます", "",
     "the DiscJuggler descriptor is too large"},
    {0, note::reason, "DiscJuggler の記述を読めません", "",
     "the DiscJuggler descriptor cannot be read"},
    {0, note::reason, "DiscJuggler のイメージのセッション数が正しくありません", "",
     "the DiscJuggler image has a wrong session count"},
    {0, note::reason, "DiscJuggler のセッションのトラック数が正しくありません", "",
     "a DiscJuggler session has a wrong track count"},
    {0, note::reason, "DiscJuggler のトラックが記述に食い込んでいます", "",
     "a DiscJuggler track runs into the descriptor"},
    {0, note::reason, "DiscJuggler のイメージにデータトラックがありません", "",
     "the DiscJuggler image has no data track"},
    {0, note::reason, "MDS の記述ファイルが途中で切れています", "",
     "the MDS descriptor is cut short"},
    {0, note::reason, "MDS の記述ファイルが大きすぎます", "", "the MDS descriptor is too large"},
    {0, note::reason, "MDS の記述ファイルを読めません", "", "the MDS descriptor cannot be read"},
    {0, note::reason, "MDS の版 %u には対応していません", "", "MDS version %u is not supported"},
    {0, note::reason, "MDS の記述ファイルのセッション数が正しくありません", "",
     "the MDS descriptor has a wrong session count"},
    {0, note::reason, "MDS のセッションブロックが記述ファイルの終わりより後にあります", "",
     "the MDS session blocks lie past its end"},
    {0, note::reason, "MDS のトラック項目が記述ファイルの終わりより後にあります", "",
     "the MDS track entries lie past its end"},
    {0, note::reason, "MDS のイメージにデータトラックがありません", "",
     "the MDS image has no data track"},
    {0, note::reason, "MDS の不明な媒体です", "", "unknown MDS medium"},
    {0, note::reason, "MDS の不明なサブチャンネルの種類です", "", "unknown MDS subchannel kind"},
    {0, note::reason, "MDS の不明なセクターサイズです", "", "unknown MDS sector size"},
    {0, note::reason, "MDS のトラックの追加ブロックが記述ファイルの終わりより後にあります", "",
     "the MDS track's extra block lies past its end"},
    {0, note::reason, "MDS の記述ファイルにデータファイルの名前がありません", "",
     "the MDS descriptor names no data file"},
    {0, note::reason, "MDS のファイルブロックが記述ファイルの終わりより後にあります", "",
     "the MDS file block lies past its end"},
    {0, note::reason, "MDS のファイル名が記述ファイルの終わりより後にあります", "",
     "the MDS file name lies past its end"},
    {0, note::reason, "MDS が示す名前のデータファイルが横にありません", "",
     "no data file of the name the MDS gives beside it"},
    {0, note::reason, "Nero のトラック表の大きさが正しくありません", "",
     "the Nero track table has a wrong size"},
    {0, note::reason, "Nero の不明なトラックモードです", "", "unknown Nero track mode"},
    {0, note::reason, "Nero の不明なセクターサイズです", "", "unknown Nero sector size"},
    {0, note::reason, "Nero のトラックがイメージのセクターの外にあります", "",
     "a Nero track lies outside the image's sectors"},
    {0, note::reason, "Nero のトラックがセクターの整数倍ではありません", "",
     "a Nero track is not a whole number of sectors"},
    {0, note::reason, "Nero のフッターが自身より後を指しています", "",
     "the Nero footer points past itself"},
    {0, note::reason, "Nero のチャンクの列に END! チャンクがありません", "",
     "the Nero chunk chain has no END! chunk"},
    {0, note::reason, "Nero のチャンクがフッターを越えています", "",
     "a Nero chunk runs past the footer"},
    {0, note::reason, "Nero のイメージを読めません", "", "the Nero image cannot be read"},
    {0, note::reason, "Nero のチャンクの列が終わりません", "", "the Nero chunk chain does not end"},
    {0, note::reason, "Nero のイメージにデータトラックがありません", "",
     "the Nero image has no data track"},
};

const char* text_of(const message& m) { return texts_japanese() ? m.japanese : m.english; }

// Matches text against a reason pattern, the captured parts appended to
// parts: %u takes one or more digits, %s one or more characters (the fewest
// that let the rest match).
bool match_reason(std::string_view pattern, std::string_view text,
                  std::vector<std::string_view>* parts) {
  const size_t mark = pattern.find('%');
  const std::string_view fixed = pattern.substr(0, mark);
  if (text.substr(0, fixed.size()) != fixed) return false;
  if (mark == std::string_view::npos) return text.size() == fixed.size();
  text.remove_prefix(fixed.size());
  const bool digits = pattern.substr(mark + 1, 1) == "u";
  const std::string_view rest = pattern.substr(mark + 2);
  for (size_t n = 1; n <= text.size(); ++n) {
    if (digits && !ascii_is_digit(static_cast<unsigned char>(text[n - 1]))) break;
    parts->push_back(text.substr(0, n));
    if (match_reason(rest, text.substr(n), parts)) return true;
    parts->pop_back();
  }
  return false;
}

std::string own_text(std::string_view text, bool for_console) {
  return for_console ? con_own_text(text) : std::string(text);
}

// The format with its placeholder number index (%s or %u, kind the letter)
// replaced by put(index, kind), and its other text as own_text gives it.
template <typename Put>
std::string fill_placeholders(std::string_view format, bool for_console, Put put) {
  std::string text;
  size_t from = 0;
  size_t index = 0;
  for (size_t at; (at = format.find('%', from)) != std::string_view::npos; from = at + 2) {
    text += own_text(format.substr(from, at - from), for_console);
    text += put(index++, format.substr(at + 1, 1) == "u" ? 'u' : 's');
  }
  return text + own_text(format.substr(from), for_console);
}

}  // namespace

void texts_set_japanese(bool japanese) { run_state().japanese = japanese; }

bool texts_japanese() { return run_state().japanese; }

const code_message& code_message_of(result_t code) {
  static constexpr code_message kUnknown = {"", "in ", "failed"};
  for (const coded_message& m : kCodeMessages) {
    if (m.code == code) return m.text;
  }
  return kUnknown;
}

const char* code_text(const code_message& message) {
  return texts_japanese() ? message.japanese : message.english;
}

std::string reason_text(std::string_view english, bool for_console) {
  if (!texts_japanese()) return std::string(english);
  for (const message& m : kMessages) {
    std::vector<std::string_view> parts;
    if (m.code != 0 || m.id != note::reason || !match_reason(m.english, english, &parts)) continue;
    return fill_placeholders(m.japanese, for_console, [&](size_t index, char kind) {
      if (index >= parts.size()) return std::string();
      return kind == 's' ? reason_text(parts[index], for_console) : std::string(parts[index]);
    });
  }
  const size_t cut = english.find(": ");
  if (cut == std::string_view::npos) return std::string(english);
  return reason_text(english.substr(0, cut), for_console) + ": " +
         reason_text(english.substr(cut + 2), for_console);
}

const char* reason_pattern(size_t index) {
  for (const message& m : kMessages) {
    if (m.code == 0 && m.id == note::reason && index-- == 0) return text_of(m);
  }
  return nullptr;
}

const char* note_text(note text) {
  for (const message& m : kMessages) {
    if (m.code == 0 && m.id == text) return text_of(m);
  }
  return "";
}

std::string note_line(note text, std::initializer_list<std::string_view> args) {
  return fill_placeholders(note_text(text), true, [&](size_t index, char) {
    return index < args.size() ? std::string(args.begin()[index]) : std::string();
  });
}
