// Stand-ins for the program's input and output, for the tests, the fuzzer and the
// benchmarks: a reader over bytes in memory, an output that appends to a string, and a Fin
// in a test's message.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "fin.hpp"
#include "lector.hpp"
#include "salida.hpp"

namespace primos {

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

// A Salida that appends to `destino`.
Salida salida_en_memoria(std::string& destino);

// For test messages: the cause by name, then the error number.
std::ostream& operator<<(std::ostream& os, const Fin& fin);

}  // namespace primos
