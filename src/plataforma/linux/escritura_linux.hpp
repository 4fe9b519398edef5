// Linux: writing a whole buffer to a descriptor, shared by the standard streams and the
// final wait for a key.
#pragma once

#include <cstddef>

namespace primos {

// Writes all `bytes` to `descriptor`, going on after interruptions and waiting with poll
// while a descriptor left non-blocking cannot take more. Returns 0, or the errno value of
// the write that failed.
int escribe_todo(int descriptor, const char* datos, std::size_t bytes);

}  // namespace primos
