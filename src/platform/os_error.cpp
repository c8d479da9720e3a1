#include "platform/os_error.h"

std::string os_error_text(const std::error_code& error) {
  if (os_error_is_system(error)) return os_error_text(error.value());
  try {
    return error.message();
  } catch (...) {
    return "system error";
  }
}
