// The instruction sets the block search and the block formatter have code for, chosen at run
// time: the program is built for any processor of its architecture and uses AVX2, or
// AVX-512, where the processor has it.
#pragma once

namespace primos {

enum class Repertorio {
    portatil,  // any processor: 64-bit words, and vectors of two where the compiler has them
    avx2,      // x86-64 processors with AVX2: vectors of four words, 32-byte copies
    avx512,    // x86-64 processors with AVX-512F and AVX2: the search in vectors of eight
               // words, the formatter as avx2's
};

// Whether this processor runs the code for `repertorio`: portatil always; avx2 on x86-64
// where the processor has AVX2 and the system keeps its registers; avx512 where it also has
// AVX-512F, but not in the Windows program: GCC for mingw-w64 does not realign the stack
// for vectors wider than 16 bytes (its bug 54412), and real Windows, unlike Wine, may start
// a thread's stack on a phase that then faults; the AVX2 code built here reaches the stack
// with unaligned moves only, and the AVX-512 code has not been tried there.
bool repertorio_disponible(Repertorio repertorio);

// The fastest available.
Repertorio repertorio_elegido();

}  // namespace primos
