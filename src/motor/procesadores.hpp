// The processors a listing counts on: those the process may run on, less those that other
// tasks keep busy when the listing starts. The arithmetic and the reading of the kernel's
// figures are here; the platform layer fetches them (procesadores_libres in plataforma.hpp).
#pragma once

#include <string_view>

namespace primos {

// Of `disponibles` processors (the affinity mask's) on a machine with `en_linea` online,
// those that no other task needs, when `en_marcha` tasks are running or waiting to run, this
// one among them: the others may run anywhere, so each is counted against the machine's
// processors, and what is left bounds the mask's. At least 1; `disponibles` when en_linea or
// en_marcha is 0 (not known).
unsigned cuenta_libres(unsigned disponibles, unsigned en_linea, unsigned en_marcha);

// The tasks running or waiting to run, from the text of Linux's /proc/loadavg
// ("0.36 1.23 1.89 2/345 12345": 2); 0 when the text is not in that form.
unsigned tareas_en_marcha(std::string_view carga);

}  // namespace primos
