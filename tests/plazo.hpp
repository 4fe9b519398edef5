// A loose bound against a hang for tests that run the threaded listing in the test program:
// a listing that waits for ever (a turn never handed over) ends the test program with a
// message instead of holding the test run until ctest's own timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace prueba {

// Runs accion(); if it has not returned after `segundos`, prints `que` and aborts.
template <class Accion>
void con_plazo(int segundos, const char* que, Accion accion) {
    std::mutex cerrojo;
    std::condition_variable cambio;
    bool hecho = false;
    std::thread vigia([&] {
        std::unique_lock cierre(cerrojo);
        if (!cambio.wait_for(cierre, std::chrono::seconds(segundos), [&] { return hecho; })) {
            std::fprintf(stderr, "still running after %d s, taken as a hang: %s\n", segundos, que);
            std::abort();
        }
    });
    accion();
    {
        const std::lock_guard cierre(cerrojo);
        hecho = true;
    }
    cambio.notify_all();
    vigia.join();
}

}  // namespace prueba
