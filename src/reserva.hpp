// Room for the exception that reports a refused allocation. The C++ runtime takes the
// memory of a thrown exception with malloc, or from an emergency pool that it sets aside at
// start and goes without when memory is short then (ulimit -v, -d); with neither, the throw
// ends the program by std::terminate, SIGABRT. While a ReservaParaExcepcion lives, a block
// is held back, and the new-handler, which operator new calls when malloc fails, frees it
// and throws std::bad_alloc: the exception has room.
#pragma once

#include <new>

namespace primos {

class ReservaParaExcepcion {
public:
    ReservaParaExcepcion();
    ~ReservaParaExcepcion();  // frees the block if still held and puts the old handler back
    ReservaParaExcepcion(const ReservaParaExcepcion&) = delete;
    ReservaParaExcepcion& operator=(const ReservaParaExcepcion&) = delete;

    // False when not even the block could be had: nothing may be allocated now.
    bool tomada() const { return bloque_ != nullptr; }

    // The handler has freed the block for an exception.
    bool entregada() const;

private:
    void* bloque_;
    bool armada_ = false;  // the handler is ours and may free bloque_
    std::new_handler anterior_ = nullptr;
};

}  // namespace primos
