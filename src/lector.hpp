// Where the count is read from: a stream buffer that keeps the error of a read that failed,
// apart from the end of the input; and one over bytes in memory, for tests and the fuzzer.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string_view>

namespace primos {

// A failed read ends the input, as the end of the input does, and leaves its errno here.
struct Lector : std::streambuf {
    int error = 0;  // errno of the read that failed, 0 while none has
};

// Reads `bytes`; the read past them ends the input, or fails with `error_al_final` when it is
// not 0 (a reader that breaks after some bytes).
class LectorEnMemoria final : public Lector {
public:
    explicit LectorEnMemoria(std::string_view bytes, int error_al_final = 0);

    // Bytes taken by the reads so far.
    std::size_t leidos() const;

protected:
    int_type underflow() override;

private:
    char* inicio_;
    int error_al_final_;
};

}  // namespace primos
