// The table of typed inputs and the exact text each one lists, shared by the tests of the
// Linux program and of the Windows program (which writes each "\n" as "\r\n").
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace prueba {

inline const std::string prompt = "Numero de resultados: ";
inline const std::string fijas = "4 = 2 + 2\n6 = 3 + 3\n";

struct Caso {
    const char* nombre;
    const char* entrada;
    std::string salida;  // standard output, before the final wait
    const char* motivo;
};

inline const std::vector<Caso> casos_de_proceso = {
    {"SinEntrada", "", prompt, "end of input: no lines"},
    {"Letras", "abc\n", prompt, "not a number reads as 0"},
    {"Negativa", "-3\n", prompt, "negative count"},
    {"Cero", "0\n", prompt, "zero"},
    {"Uno", "1\n", prompt + "4 = 2 + 2\n", "first fixed line only"},
    {"Dos", "2\n", prompt + fijas, "both fixed lines"},
    {"Tres", "3\n", prompt + fijas + "8 = 3 + 5\n", "first searched line"},
    {"Cinco", "5\n", prompt + fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n", ""},
    {"BlancosYMas", "  +7\n",
     prompt + fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n14 = 3 + 11\n16 = 3 + 13\n",
     "blanks and a plus sign"},
    {"NumeroYLetras", "3abc\n", prompt + fijas + "8 = 3 + 5\n", "the number alone is read"},
    {"SinFinDeLinea", "3", prompt + fijas + "8 = 3 + 5\n", "no line feed after the count"},
};

// Test names and printed parameters show the case's name.
inline void PrintTo(const Caso& caso, std::ostream* salida) { *salida << caso.nombre; }
inline std::string nombre_de_caso(const testing::TestParamInfo<Caso>& info) { return info.param.nombre; }

}  // namespace prueba
