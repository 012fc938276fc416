// The console key read of the platforms the dialect came from: one key,
// without echo. Where no terminal is attached it returns at once.
#pragma once

namespace quib {

void wait_for_key();

}  // namespace quib
