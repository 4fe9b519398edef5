// What main chooses for a run from what the platform tells it: the listing's thread count
// from the processors the process is given and the kind of its standard output.
#pragma once

namespace primos {

// The most threads a listing is given by default (why: eleccion.cpp).
inline constexpr unsigned hilos_maximos = 2;

// Threads a listing uses when the process is given `procesadores` processors (the platform
// layer's procesadores_concedidos: its affinity mask, bounded by its cgroup's CPU quota):
// one each, but one fewer when another process reads the output as it comes
// (Salida::con_lector), which needs a processor too; at least 1, at most hilos_maximos.
unsigned hilos_por_defecto(unsigned procesadores, bool con_lector);

}  // namespace primos
