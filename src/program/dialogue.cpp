#include "program/dialogue.h"

#include <cstdio>

#include "common/ascii.h"
#include "jobs/groups.h"
#include "platform/drives.h"
#include "program/drive_letter.h"
#include "program/source_in_use.h"
#include "report/errormes.h"
#include "texts/con_out.h"

namespace {

// The first character of the next input line (or EOF); the rest of the line is dropped.
int read_answer() {
  int answer = std::getchar();
  if (answer == '\n' || answer == EOF) return answer;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
  return answer;
}

// One line: where drive L reads, then how to leave and where the command
// line is told, for someone who expected usage.
void print_notice() {
  if (platform_has_drive_letters()) {
    con_printf("Drive L: is the game disc, or the directory or image named by TESK_DRIVE_L.");
  } else {
    con_printf(
        "Drive letter L reads the disc directory or image named by TESK_DRIVE_L "
        "(default /mnt/l).");
  }
  con_printf(" Ctrl+C quits; 'tesk-extract --help' tells the command line.\n\n");
}

// Entry 0 runs nothing and ends with 0.
result_t run_entry(unsigned choice, const char* root) {
  const picture_group* group = find_group(choice);
  if (group == nullptr) return RES_OK;
  // The drive's folder or image is opened once for the whole entry; the
  // jobs name their files by the drive's root.
  std::unique_ptr<disc_source> drive = open_drive(root[0]);
  if (drive != nullptr) drive->gather(group->files);
  const source_in_use source(std::move(drive));
  return run_group(*group, root);
}

}  // namespace

result_t tesk_dialogue() {
  con_printf("TESK -Quorvin RPG-  Image Extractor v1.01\n");
  print_notice();
  con_printf("ゲームディスクが入っているドライブ名を入力して下さい。\n");
  con_printf("drive letter >");
  int drive = read_answer();
  con_printf("\n");
  if (!ascii_is_letter(drive)) return errormes(RES_BAD_DRIVE, nullptr);

  con_printf("カレントフォルダに画像ファイルを出力します。\n");
  con_printf("出力する画像の番号を入力して下さい。\n\n");
  con_printf("1 : Play Result       (Disc4)\n");
  con_printf("2 : Disc入替え        (Disc1-4)\n");
  con_printf("3 : Title (+GameOver) (Disc1-4,Trial)\n");
  con_printf("4 : システムメニュー  (Disc1-4)\n");
  con_printf("\n");
  con_printf("0 : 終了\n\nnumber >");
  int number = read_answer();
  con_printf("\n");

  char root[4];
  std::snprintf(root, sizeof root, "%c:\\", drive);
  unsigned choice = static_cast<unsigned>(number - '0');
  if (choice > 4) return errormes(RES_BAD_ARG, "Image No.");
  return run_entry(choice, root);
}
