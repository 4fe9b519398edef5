// Memory that ends where an inaccessible page begins: a test that reads or writes one byte
// past it crashes, in any build and not only under AddressSanitizer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace prueba {

// Room for `cuantos` values of T, its last byte just before the inaccessible page. Unmapped
// when the last copy of the pointer goes.
template <class T>
std::shared_ptr<T> con_guarda(std::size_t cuantos) {
    const auto pagina = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (cuantos * sizeof(T) + pagina - 1) / pagina * pagina + pagina;
    void* mapa = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapa == MAP_FAILED) throw std::runtime_error("mmap");
    char* guarda = static_cast<char*>(mapa) + bytes - pagina;
    if (mprotect(guarda, pagina, PROT_NONE) != 0) throw std::runtime_error("mprotect");
    return std::shared_ptr<T>(reinterpret_cast<T*>(guarda - cuantos * sizeof(T)),
                              [mapa, bytes](T*) { munmap(mapa, bytes); });
}

}  // namespace prueba
