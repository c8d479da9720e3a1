/*
 * Keeps the run's one state, built on first use.
 */
#include "common/run_context.h"

run_context& run_state() {
  static run_context state;
  return state;
}
