// Where the count is read from: a stream buffer that keeps the error of a read that failed,
// apart from the end of the input. The platform layer gives the program's own.
#pragma once

#include <streambuf>

namespace primos {

// A failed read ends the input, as the end of the input does, and leaves its errno here.
struct Lector : std::streambuf {
    int error = 0;  // errno of the read that failed, 0 while none has
};

}  // namespace primos
