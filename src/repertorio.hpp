// The instruction sets the block search and the block formatter have code for, chosen at run
// time: the program is built for any processor of its architecture and uses AVX2 where the
// processor has it.
#pragma once

namespace primos {

enum class Repertorio {
    portatil,  // any processor: 64-bit words, and vectors of two where the compiler has them
    avx2,      // x86-64 processors with AVX2: vectors of four words, 32-byte copies
};

// Whether this processor runs the code for `repertorio`: portatil always; avx2 on x86-64
// where the processor has AVX2 and the system keeps its registers.
bool repertorio_disponible(Repertorio repertorio);

// The fastest available.
Repertorio repertorio_elegido();

}  // namespace primos
