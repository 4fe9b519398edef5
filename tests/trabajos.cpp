// A shell's job control cut down to one job, for the tests: started as the session leader
// of a terminal (`trabajos programa [argumentos]`), it runs the program in a process group
// of its own in the foreground, reports on the terminal each time the job stops or ends,
// and then takes the commands `fg`, `bg` and `kill` as bash does with `%1`.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The signals an interactive shell ignores for itself and gives back to its jobs.
constexpr int senales_del_shell[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};

// One line on the terminal: "[parado por 20]", "[terminado por 15]" or "[salio con 0]".
void informa(int estado) {
    char linea[64];
    int largo = 0;
    if (WIFSTOPPED(estado)) {
        largo = std::snprintf(linea, sizeof linea, "[parado por %d]\n", WSTOPSIG(estado));
    } else if (WIFSIGNALED(estado)) {
        largo = std::snprintf(linea, sizeof linea, "[terminado por %d]\n", WTERMSIG(estado));
    } else {
        largo = std::snprintf(linea, sizeof linea, "[salio con %d]\n", WEXITSTATUS(estado));
    }
    [[maybe_unused]] const ssize_t escritos = write(STDOUT_FILENO, linea, static_cast<std::size_t>(largo));
}

enum class Trabajo { primer_plano, segundo_plano, parado };

// Runs one command read from the terminal; returns where the job is afterwards.
Trabajo obedece(const char* orden, pid_t grupo, Trabajo antes) {
    if (std::strcmp(orden, "fg\n") == 0) {
        tcsetpgrp(STDIN_FILENO, grupo);
        kill(-grupo, SIGCONT);
        return Trabajo::primer_plano;
    }
    if (std::strcmp(orden, "bg\n") == 0) {
        kill(-grupo, SIGCONT);
        return Trabajo::segundo_plano;
    }
    if (std::strcmp(orden, "kill\n") == 0) {
        kill(-grupo, SIGTERM);  // bash's `kill %1`: the signal, then a SIGCONT so a stopped job sees it
        kill(-grupo, SIGCONT);
    }
    return antes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    for (int senal : senales_del_shell) signal(senal, SIG_IGN);
    const pid_t trabajo = fork();
    if (trabajo < 0) return 1;
    if (trabajo == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        for (int senal : senales_del_shell) signal(senal, SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(trabajo, trabajo);  // also here, whichever of the two runs first
    tcsetpgrp(STDIN_FILENO, trabajo);

    Trabajo donde = Trabajo::primer_plano;
    for (;;) {
        int estado = 0;
        pid_t cambio = 0;
        if (donde == Trabajo::primer_plano) {
            cambio = waitpid(trabajo, &estado, WUNTRACED);
            if (cambio < 0) return 1;
            tcsetpgrp(STDIN_FILENO, getpgrp());  // the shell takes its terminal back
        } else {
            cambio = waitpid(trabajo, &estado, WNOHANG | WUNTRACED);
            if (cambio < 0) return 1;
        }
        if (cambio == trabajo) {
            informa(estado);
            if (!WIFSTOPPED(estado)) return 0;
            donde = Trabajo::parado;
        }
        if (donde == Trabajo::primer_plano) continue;
        // The terminal is the shell's: a command, or a look at the job every 10 ms.
        pollfd entrada{STDIN_FILENO, POLLIN, 0};
        if (poll(&entrada, 1, 10) <= 0) continue;
        char orden[64] = {};
        if (read(STDIN_FILENO, orden, sizeof orden - 1) <= 0) return 1;
        donde = obedece(orden, trabajo, donde);
    }
}
