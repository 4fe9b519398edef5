// Counts the allocations made through operator new and through the engine's toma_bytes, and
// refuses them on request, for tests that check a piece of code takes no memory of the heap
// or copes when it is refused. Linked into a test program, it replaces operator new and
// delete, and the engine's toma_bytes, for the whole program.
#pragma once

namespace prueba {

using Reservas = unsigned long long;

// Calls of operator new (any form but the aligned ones) so far, on every thread.
Reservas reservas();

// Calls of the engine's toma_bytes so far, on every thread.
Reservas tomas();

// From now on, allows `cuantas` more allocations, of either kind, and refuses every one
// after them, as a system without memory does: operator new calls the new-handler, and
// throws std::bad_alloc when there is none; toma_bytes returns null. A negative number
// allows all again.
void permite_reservas(long long cuantas);

}  // namespace prueba
