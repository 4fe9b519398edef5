// A countdown of things a test allows before it refuses the rest (allocations, thread
// starts), shared by every thread of the program under test.
#pragma once

#include <atomic>

namespace prueba {

struct Cupo {
    std::atomic<long long> quedan{-1};  // negative: no limit

    // Allows `cuantos` more and refuses every one after them; negative allows all again.
    void permite(long long cuantos) { quedan.store(cuantos < 0 ? -1 : cuantos); }

    // Whether this one is refused; one allowed fewer otherwise.
    bool rehusa() {
        long long ahora = quedan.load();
        while (ahora > 0 && !quedan.compare_exchange_weak(ahora, ahora - 1)) {
        }
        return ahora == 0;
    }
};

}  // namespace prueba
