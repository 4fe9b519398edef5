// SHA-256 of the whole standard output (prompt included) for long listings, computed once
// and reproduced by bench/base_primesieve (libprimesieve) and bench/listado.gp (PARI/GP).
#pragma once

namespace prueba {

inline constexpr const char* suma_1e6 = "ba36bbe593462b2f01ba8395631808fac11115c8feeed762b455e4e8dc0ca7c6";
inline constexpr const char* suma_1e7 = "0fff59ea6c76688c0e655d6193ab8658a0fd0d92c35c53e18cc2b15f2787cd13";

}  // namespace prueba
