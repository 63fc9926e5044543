// The process entry: start-up, the dialogue, shutdown. An error that escapes
// the dialogue ends the run through the uncaught-error report.

#include "driver/main_procedure.h"
#include "errors/error_kinds.h"
#include "lifecycle/runtime.h"

int main(int argc, char** argv, char** envp) {
  lifecycle::record_arguments(argc, argv, envp);
  try {
    lifecycle::init_runtime();
    driver::main_procedure();
    lifecycle::finalize_runtime();
  } catch (const errors::error& error) {
    lifecycle::last_chance_handler(error);
  } catch (...) {
    lifecycle::last_chance_handler(errors::PROGRAM_ERROR("unexpected exception"));
  }
  return lifecycle::exit_status;
}
