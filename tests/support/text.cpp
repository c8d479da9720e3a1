/*
 * Builds the console texts that the tests expect, from UTF-8 literals. The prompt, the menu and
 * the error lines all pass through sjis as their last step, so a comparison sees the bytes of the
 * tool's Shift_JIS output.
 */
#include "support/text.h"

#include <vector>

#include "texts/con_out.h"

namespace testing_support {

std::string sjis(const std::string& utf8) {
  // No character takes more bytes in Shift_JIS than in UTF-8: "ゲーム" shrinks from 9 to 6. The extra
  // byte keeps the buffer from being empty for an empty text.
  std::vector<char> out(utf8.size() + 1);
  unsigned long n = con_to_sjis(utf8.data(), static_cast<unsigned long>(utf8.size()), out.data(),
                                static_cast<unsigned long>(out.size()));
  return std::string(out.data(), n);
}

std::string drive_prompt_text() {
  return sjis(
      "TESK -Quorvin RPG-  Image Extractor v1.01\n"
      "Drive letter L reads the disc directory or image named by TESK_DRIVE_L (default /mnt/l). "
      "Ctrl+C quits; 'tesk-extract --help' tells the command line.\n"
      "\n"
      "ゲームディスクが入っているドライブ名を入力して下さい。\n"
      "drive letter >\n");
}

std::string menu_text() {
  return sjis(
      "カレントフォルダに画像ファイルを出力します。\n"
      "出力する画像の番号を入力して下さい。\n\n"
      "1 : Play Result       (Disc4)\n"
      "2 : Disc入替え        (Disc1-4)\n"
      "3 : Title (+GameOver) (Disc1-4,Trial)\n"
      "4 : システムメニュー  (Disc1-4)\n"
      "\n"
      "0 : 終了\n\nnumber >\n");
}

std::string error_line(int code, const std::string& label) {
  // Stays in use for codes without a case below, which then show only the label.
  const char* message = "in %s\n";
  switch (code) {
    case -201:
      message = "ファイルが見つかりません。> %s\n";
      break;
    case -202:
      message = "このファイルは非対応です。> %s\n";
      break;
    case -501:
      message = "不正な引数が入力されました。in %s\n";
      break;
    case -503:
      message = "メモリが確保できません。in %s\n";
      break;
    case -504:
      message = "参照位置が正しくありません。in %s\n";
      break;
    case -505:
      message = "データ領域を超えました。in %s\n";
      break;
    case -601:
      message = "ファイルの読み込みに失敗しました。in %s\n";
      break;
    case -602:
      message = "ファイルの書き込みに失敗しました。in %s\n";
      break;
    default:
      break;
  }
  std::string text = message;
  // Every message must hold one %s, since replace throws when find gives npos. The label goes in
  // before the conversion and so must be UTF-8: -201 with "A.BIN" ends in "> A.BIN".
  text.replace(text.find("%s"), 2, label);
  return sjis("Error!  " + text);
}

}  // namespace testing_support
