#include "console/errormes.h"

#include "console/con_out.h"

namespace {

struct message {
  result_t code;
  const char* format;
};

// Messages of the codes of -200 and below; %s is the label.
constexpr message kMessages[] = {
    {RES_NOT_FOUND, "ファイルが見つかりません。> %s\n"},
    {RES_UNSUPPORTED, "このファイルは非対応です。> %s\n"},
    {RES_BAD_ARG, "不正な引数が入力されました。in %s\n"},
    {RES_NO_MEMORY, "メモリが確保できません。in %s\n"},
    {RES_BAD_REFERENCE, "参照位置が正しくありません。in %s\n"},
    {RES_OUT_OF_DATA, "データ領域を超えました。in %s\n"},
    {RES_READ_FAILED, "ファイルの読み込みに失敗しました。in %s\n"},
    {RES_WRITE_FAILED, "ファイルの書き込みに失敗しました。in %s\n"},
};

const char* format_of(result_t code) {
  for (const message& m : kMessages) {
    if (m.code == code) return m.format;
  }
  return "in %s\n";
}

}  // namespace

result_t errormes(result_t code, const char* label) {
  if (code >= RES_REPORTED) return code;
  con_printf("Error!  ");
  if (code >= -199) {
    // The short range carries no label; only the drive code has a message.
    if (code == RES_BAD_DRIVE) con_printf("ドライブが無効です。\n");
    return RES_REPORTED;
  }
  if (label == nullptr) return errormes(RES_BAD_ARG, "errormes");
  con_printf(format_of(code), label);
  return RES_REPORTED;
}

void report_done(const char* path) { con_printf("done > %s\n", path); }
