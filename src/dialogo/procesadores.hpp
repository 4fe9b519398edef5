// The processors a listing is given: the affinity mask's, bounded by the CPU quota of the
// process's cgroup. The reading of the kernel's texts is here, without a system call; the
// platform layer opens the files (procesadores_concedidos in plataforma.hpp).
#pragma once

#include <string_view>

namespace primos {

// A quota that sets no bound, or one that cannot be read.
inline constexpr unsigned sin_cuota = 0;

// The cgroup path in one line of /proc/self/cgroup ("4:cpu,cpuacct:/lote/uno"), when the
// line is the one for `controlador`: for "cpu", a cgroup v1 line whose list of controllers
// names it; for "", the cgroup v2 line ("0::/lote/uno"). Empty otherwise.
std::string_view ruta_de_linea(std::string_view linea, std::string_view controlador);

// The cgroup above `ruta` ("/lote/uno": "/lote"; "/lote": "/"); empty for the root "/" and
// for a path that does not start with '/'.
std::string_view ruta_padre(std::string_view ruta);

// Processors a cgroup v2 cpu.max allows ("50000 100000": 1, "150000 100000": 2, rounded
// up); sin_cuota for "max 100000" and for a text not in that form.
unsigned procesadores_cpu_max(std::string_view texto);

// The same from cgroup v1's cpu.cfs_quota_us ("-1": no bound) and cpu.cfs_period_us.
unsigned procesadores_cfs(std::string_view cuota, std::string_view periodo);

// The tighter of two quotas, either of them possibly sin_cuota.
unsigned cuota_menor(unsigned una, unsigned otra);

// Processors a listing is given: the mask's `mascara` (at least 1), at most `cuota` unless
// that is sin_cuota.
unsigned procesadores_con_cuota(unsigned mascara, unsigned cuota);

}  // namespace primos
