// Jobs that are not built yet: they fail without a message.
#include "jobs/jobs.h"

result_t ext_pnb_img(const char*, const char*, const uint8_t*) { return RES_REPORTED; }
result_t ext_prg_set(const char*, const char*, int32_t) { return RES_REPORTED; }
result_t ext_ending(const char*) { return RES_REPORTED; }
result_t ext_menuen(const char*) { return RES_REPORTED; }
result_t ext_common_menu(const char*) { return RES_REPORTED; }
result_t ext_menubk2(const char*, const uint8_t*) { return RES_REPORTED; }
result_t ext_save(const char*, const uint8_t*) { return RES_REPORTED; }
