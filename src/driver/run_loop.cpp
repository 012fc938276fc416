#include "driver/run_loop.h"

#include "driver/exit.h"

namespace quib {

// Placeholder until the run loop lands.
void run_program() { shut_down(kExitOk); }

}  // namespace quib
