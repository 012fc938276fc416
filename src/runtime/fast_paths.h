// Whether the speed layer is built in. Each fast path tests kFastPaths at
// its entry and, when it is false, leaves the work to the plain code beside
// it: every instruction dispatched on its opcode with its operands bound,
// every GOTO looked up by its label, every field text stored (and scanned
// for its number) when the record is split, every match walked from each
// position, every number formatted by the C library and every print item
// written on its own. A build configured with QUIB_PLAIN=ON is that plain
// machine, the reference that the fast paths must match byte for byte.
#pragma once

namespace quib {

#if defined(QUIB_PLAIN)
inline constexpr bool kFastPaths = false;
#else
inline constexpr bool kFastPaths = true;
#endif

}  // namespace quib
