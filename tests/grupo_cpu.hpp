// The processors a test's child is given: a cgroup of the cpu controller (cgroup v1, mounted
// at /sys/fs/cgroup/cpu) with a CPU quota, that a child enters between fork and exec, removed
// with the object once the children in it have been waited for; and a mask of one processor.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace prueba {

// Leaves the calling process on the first processor of its affinity mask; false when the
// mask cannot be read or set.
inline bool a_un_procesador() {
    cpu_set_t mascara;
    if (sched_getaffinity(0, sizeof mascara, &mascara) != 0) return false;
    int primero = 0;
    while (!CPU_ISSET(primero, &mascara)) ++primero;
    CPU_ZERO(&mascara);
    CPU_SET(primero, &mascara);
    return sched_setaffinity(0, sizeof mascara, &mascara) == 0;
}

class GrupoCpu {
public:
    // A quota of `cuota_us` microseconds each `periodo_us` (a negative quota sets none), in
    // a cgroup of its own under `padre`, or under the hierarchy's root.
    GrupoCpu(long cuota_us, long periodo_us, const GrupoCpu* padre = nullptr) {
        static int grupos = 0;
        const std::string ruta = (padre != nullptr ? padre->ruta_ : std::string("/sys/fs/cgroup/cpu")) +
                                 "/primos_prueba_" + std::to_string(getpid()) + "_" + std::to_string(++grupos);
        if (mkdir(ruta.c_str(), 0755) != 0) {
            por_que = "cannot create a cgroup under /sys/fs/cgroup/cpu (no cgroup v1 cpu hierarchy, or not root)";
            return;
        }
        ruta_ = ruta;
        if (!escribe(ruta_ + "/cpu.cfs_period_us", std::to_string(periodo_us)) ||
            !escribe(ruta_ + "/cpu.cfs_quota_us", std::to_string(cuota_us))) {
            por_que = "cannot set a cgroup's CPU quota";
            return;
        }
        procesos_ = ruta_ + "/cgroup.procs";
    }
    ~GrupoCpu() {
        if (!ruta_.empty()) rmdir(ruta_.c_str());
    }
    GrupoCpu(const GrupoCpu&) = delete;
    GrupoCpu& operator=(const GrupoCpu&) = delete;

    bool creado() const { return !procesos_.empty(); }

    // In a child between fork and exec: moves the calling process into the cgroup.
    bool entra() const {
        char pid[24];
        const int largo = std::snprintf(pid, sizeof pid, "%ld", static_cast<long>(getpid()));
        const int archivo = open(procesos_.c_str(), O_WRONLY | O_CLOEXEC);
        const bool hecho = archivo >= 0 && write(archivo, pid, static_cast<std::size_t>(largo)) == largo;
        if (archivo >= 0) close(archivo);
        return hecho;
    }

    std::string por_que;  // why it was not created

private:
    static bool escribe(const std::string& ruta, const std::string& texto) {
        const int archivo = open(ruta.c_str(), O_WRONLY | O_CLOEXEC);
        const bool hecho =
            archivo >= 0 && write(archivo, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
        if (archivo >= 0) close(archivo);
        return hecho;
    }

    std::string ruta_;
    std::string procesos_;
};

}  // namespace prueba
