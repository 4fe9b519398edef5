// The progress line: its text, when it is drawn (after a second, at most ten times a
// second), that it is erased at the end, and that it appears only for a person who
// watches standard error while the list goes elsewhere.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "avance.hpp"
#include "proceso.hpp"
#include "terminal.hpp"

namespace {

using namespace std::chrono_literals;

TEST(TextoAvance, Tabla) {
    EXPECT_EQ(primos::texto_avance(250, 1000, 1.0), " 25.0 % hecho, 0.0 millones de lineas/s, quedan 0:03");
    EXPECT_EQ(primos::texto_avance(300000000, 2147483647, 1.5),
              " 14.0 % hecho, 200.0 millones de lineas/s, quedan 0:09");
    EXPECT_EQ(primos::texto_avance(1000000, 1000000000, 1.0),
              "  0.1 % hecho, 1.0 millones de lineas/s, quedan 16:39");
    EXPECT_EQ(primos::texto_avance(1000, 1000, 2.0), "100.0 % hecho, 0.0 millones de lineas/s, quedan 0:00");
}

// Collects what the progress line writes; one per test, reset at its start.
std::string& pantalla() {
    static std::string texto;
    return texto;
}
void escribe_en_pantalla(std::string_view texto) { pantalla() += texto; }

TEST(InformaAvance, SoloTrasUnSegundoYDiezVecesPorSegundoComoMucho) {
    pantalla().clear();
    primos::Avance avance;
    avance.activo = true;
    avance.total = 1000;
    avance.escribe = escribe_en_pantalla;
    const primos::Reloj::time_point t0{};
    avance.inicio = t0;
    struct Paso {
        std::chrono::milliseconds cuando;
        bool dibuja;
    };
    for (const Paso paso : {Paso{0ms, false}, Paso{999ms, false}, Paso{1000ms, true}, Paso{1099ms, false},
                            Paso{1100ms, true}, Paso{1150ms, false}, Paso{5000ms, true}}) {
        const std::size_t antes = pantalla().size();
        primos::informa_avance(avance, 100, t0 + paso.cuando);
        EXPECT_EQ(pantalla().size() > antes, paso.dibuja) << paso.cuando.count() << " ms";
    }
    const std::string una_linea = "\r" + std::string(primos::ancho_avance, ' ');
    EXPECT_EQ(pantalla().size() % una_linea.size(), 0u) << "every line as wide, drawn over itself";
    EXPECT_EQ(pantalla().rfind("\r", 0), 0u);
    pantalla().clear();
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla(), una_linea + "\r");
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla(), una_linea + "\r") << "erased once";
}

TEST(InformaAvance, InactivoNoDibujaNiBorra) {
    pantalla().clear();
    primos::Avance avance;
    avance.escribe = escribe_en_pantalla;
    primos::informa_avance(avance, 100, primos::Reloj::time_point{} + 10s);
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla(), "");
}

// About two seconds of listing on the release build: long enough for the line to show.
const char* const cuenta_larga = "500000000\n";
const std::string mensaje = "Presione una tecla para continuar . . . ";

TEST(Avance, ConLaListaEnUnArchivoSeVeEnLaTerminalYSeBorra) {
    prueba::Terminal t;
    prueba::arranca(t, PRIMOS_PROGRAMA, false, "/dev/null");
    prueba::teclea(t, cuenta_larga);
    ASSERT_TRUE(prueba::espera_texto(t, "% hecho", 60000)) << t.pantalla;
    ASSERT_TRUE(prueba::espera_texto(t, mensaje, 300000));
    const std::size_t fin = t.pantalla.find(mensaje);
    const std::size_t ultima = t.pantalla.rfind("% hecho", fin);
    EXPECT_NE(t.pantalla.find("millones de lineas/s, quedan ", ultima), std::string::npos);
    const std::string borrado = "\r" + std::string(primos::ancho_avance, ' ') + "\r";
    EXPECT_EQ(t.pantalla.substr(fin - borrado.size(), borrado.size()), borrado) << "erased before the wait";
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

TEST(Avance, SinTerminalEnErrorEstandarNoSeMuestra) {
    prueba::Opciones opciones;
    opciones.archivo_salida = "/dev/null";
    opciones.segundos_max = 300;
    const prueba::Resultado r = prueba::ejecuta_programa(PRIMOS_PROGRAMA, cuenta_larga, opciones);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

}  // namespace
