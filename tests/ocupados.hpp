// A machine as busy as a reading of its running tasks can show it: a thread spinning on
// every online processor for as long as the object lives, each started before the
// constructor returns.
#pragma once

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace prueba {

class Ocupados {
public:
    Ocupados() {
        const long en_linea = sysconf(_SC_NPROCESSORS_ONLN);
        std::atomic<long> girando{0};
        for (long i = 0; i < en_linea; ++i)
            hilos_.emplace_back([this, &girando] {
                girando.fetch_add(1);
                while (!para_.load(std::memory_order_relaxed)) {
                }
            });
        while (girando.load() < en_linea) std::this_thread::yield();
    }
    Ocupados(const Ocupados&) = delete;
    Ocupados& operator=(const Ocupados&) = delete;
    ~Ocupados() {
        para_.store(true);
        for (std::thread& hilo : hilos_) hilo.join();
    }

private:
    std::atomic<bool> para_{false};
    std::vector<std::thread> hilos_;
};

}  // namespace prueba
