// The original brute-force search as a whole program, the slowest peer: the same dialogue
// and lines as primos, each line found by trial division from scratch.
#include <iostream>

#include "referencia.hpp"

int main() {
    std::cout << "Numero de resultados: " << std::flush;
    int cuenta = 0;
    std::cin >> cuenta;
    if (cuenta > 0) std::cout << "4 = 2 + 2\n";
    if (cuenta > 1) std::cout << "6 = 3 + 3\n";
    for (int i = 2, y = 8; i < cuenta; ++i, y += 2) std::cout << referencia::primos(y);
    return 0;
}
