// Counts the allocations made through operator new, and refuses them on request, for tests
// that check a piece of code takes no memory of the heap or copes when it is refused.
// Linked into a test program, it replaces operator new and delete for the whole program.
#pragma once

namespace prueba {

using Reservas = unsigned long long;

// Calls of operator new (any form but the aligned ones) so far, on every thread.
Reservas reservas();

// From now on, allows `cuantas` more allocations and refuses every one after them, as a
// system without memory does: the new-handler is called, and std::bad_alloc thrown when
// there is none. A negative number allows all again.
void permite_reservas(long long cuantas);

}  // namespace prueba
