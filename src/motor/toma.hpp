// The engine's memory of the heap, taken as a result and never as a throw: a refusal is a
// null pointer or a false result the caller looks at. Everything comes from toma_bytes, and
// is held by a Arreglo or a Fila, which give it back on every way out.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace primos {

// `bytes` bytes aligned on `alineacion` (a power of two), as toma_del_sistema gives them;
// null when the system refuses. The engine's only way to the heap, alone in toma.cpp: a test
// program may link its own in its place, to count the engine's allocations and refuse them.
void* toma_bytes(std::size_t bytes, std::size_t alineacion) noexcept;

// What toma_bytes asks of the C library, shared with the test programs' own toma_bytes: up
// to max_align_t's alignment, std::malloc; beyond it, std::aligned_alloc of the size rounded
// up to a multiple of the alignment (on hppa a std::condition_variable asks 16, max_align_t 8,
// and malloc's memory may lie 8 past a multiple of 16). Both are given back with std::free. Null when refused, or when
// the rounded size would overflow. The Windows C library has no aligned allocation that
// std::free gives back: bytes_de keeps such types out of the Windows program at build time.
inline void* toma_del_sistema(std::size_t bytes, std::size_t alineacion) noexcept {
    if (alineacion <= alignof(std::max_align_t)) return std::malloc(bytes);
#if defined(_WIN32)
    return nullptr;
#else
    if (bytes > SIZE_MAX - (alineacion - 1)) return nullptr;
    return std::aligned_alloc(alineacion, (bytes + alineacion - 1) / alineacion * alineacion);
#endif
}

// Gives back memory of toma_bytes.
struct Suelta {
    void operator()(void* memoria) const noexcept { std::free(memoria); }
};

// The bytes that `cuantos` objects of T take, at least one's; SIZE_MAX, which malloc
// refuses, where the product would overflow.
template <typename T>
constexpr std::size_t bytes_de(std::size_t cuantos) {
#if defined(_WIN32)
    static_assert(alignof(T) <= alignof(std::max_align_t), "malloc's memory is aligned for T");
#endif
    return cuantos > SIZE_MAX / sizeof(T) ? SIZE_MAX : std::max<std::size_t>(cuantos, 1) * sizeof(T);
}

// An array of objects that need neither constructor nor destructor (integers, plain
// structs), left as the C library gives it: written before it is read.
template <typename T>
using Arreglo = std::unique_ptr<T[], Suelta>;

// A Arreglo of `cuantos` objects (at least one, so that null means refused only).
template <typename T>
Arreglo<T> toma_arreglo(std::size_t cuantos) noexcept {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "objects with a constructor or destructor go in a Fila");
    return Arreglo<T>(static_cast<T*>(toma_bytes(bytes_de<T>(cuantos), alignof(T))));
}

// Room taken once for up to `capacidad` objects of any type, built in place one at a time at
// the end and destroyed, the last first, by quita_ultimo or with the Fila.
template <typename T>
class Fila {
public:
    Fila() = default;
    Fila(const Fila&) = delete;
    Fila& operator=(const Fila&) = delete;
    ~Fila() {
        while (cuantos_ > 0) quita_ultimo();
        Suelta{}(datos_);
    }

    // Takes the room, once; none for no objects. False, with nothing taken, when refused.
    [[nodiscard]] bool reserva(std::size_t capacidad) noexcept {
        assert(datos_ == nullptr && capacidad_ == 0);
        if (capacidad == 0) return true;
        datos_ = static_cast<T*>(toma_bytes(bytes_de<T>(capacidad), alignof(T)));
        if (datos_ == nullptr) return false;
        capacidad_ = capacidad;
        return true;
    }

    // Builds T{argumentos...} at the end, within the room taken.
    template <typename... Argumentos>
    T& agrega(Argumentos&&... argumentos) noexcept {
        assert(cuantos_ < capacidad_);
        T* const nuevo = ::new (static_cast<void*>(datos_ + cuantos_)) T{std::forward<Argumentos>(argumentos)...};
        ++cuantos_;
        return *nuevo;
    }

    void quita_ultimo() noexcept {
        assert(cuantos_ > 0);
        datos_[--cuantos_].~T();
    }

    std::size_t size() const { return cuantos_; }
    T& operator[](std::size_t i) {
        assert(i < cuantos_);
        return datos_[i];
    }
    T* begin() { return datos_; }
    T* end() { return datos_ + cuantos_; }

private:
    T* datos_ = nullptr;
    std::size_t capacidad_ = 0;
    std::size_t cuantos_ = 0;
};

}  // namespace primos
