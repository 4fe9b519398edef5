#!/usr/bin/env python3
# Writes the seeds of the engine's fuzz targets (semillas_formato, semillas_criba,
# semillas_listado) in the layouts their sources describe, beside this script whichever
# folder it is run from.
import os
import struct

CARPETA = os.path.dirname(os.path.abspath(__file__))


def escribe(carpeta, nombre, datos):
    carpeta = os.path.join(CARPETA, carpeta)
    os.makedirs(carpeta, exist_ok=True)
    with open(os.path.join(carpeta, nombre), 'wb') as f:
        f.write(datos)


# fuzz_formato: instruction set (u8 modulo 3: 1 AVX2, 2 AVX-512), y0 index (u32: y0 = 8 + 2i),
# line count - 1 (u16), then per line a value v (u16): top bit set, index v mod 304; else
# v mod 16.
def formato(repertorio, y0, cuantos, indices):
    datos = struct.pack('<BIH', repertorio, (y0 - 8) // 2, cuantos - 1)
    for k in indices:
        datos += struct.pack('<H', k if k < 16 else 0x8000 + (k - 0x8000 % 304) % 304)
    return datos


# The index of each prime in the block search's list (the odd primes 3 to 2011).
LISTA = [p for p in range(3, 2012, 2) if all(p % d for d in range(3, int(p ** 0.5) + 1, 2))]
assert len(LISTA) == 304
I = {p: i for i, p in enumerate(LISTA)}

S = 'semillas_formato'
for r, nombre in ((0, 'portatil'), (1, 'avx2')):
    escribe(S, 'pequenos_' + nombre, formato(r, 8, 8, [I[a] for a in (3, 3, 5, 3, 5, 7, 3, 5)]))
    escribe(S, 'cruza_1e4_' + nombre, formato(r, 9994, 6, [I[a] for a in (3, 5, 7, 3, 11, 13)]))
    escribe(S, 'cruza_1e5_' + nombre, formato(r, 99994, 6, [I[a] for a in (7, 11, 13, 3, 3, 3)]))
    escribe(S, 'cruza_1e7_' + nombre, formato(r, 9999990, 12, [I[a] for a in (3, 5, 7, 3, 3, 3, 11, 13, 3, 5, 19, 3)]))
    escribe(S, 'presta_' + nombre, formato(r, 100002, 4, [I[a] for a in (3, 3, 5, 7)]))
    escribe(S, 'presta_con_plantilla_' + nombre, formato(r, 123459994, 6, [I[a] for a in (3, 1861, 5, 997, 1861, 3)]))
    escribe(S, 'mayor_sumando_' + nombre, formato(r, 123452008, 4, [303, 303, 303, 303]))
    escribe(S, 'alto_de_una_cifra_' + nombre, formato(r, 10010, 4, [I[a] for a in (3, 5, 7, 3)]))
    escribe(S, 'hasta_2a32_' + nombre, formato(r, 4294967296 - 2 * 303, 304, list(range(304))))
    escribe(S, 'refresco_' + nombre, formato(r, 123449000, 6000, [0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233]))


# fuzz_criba: start index (u32: inicio = -4095 + 2i), reach (u32), then steps: kind (u8: bit 0
# a jump, bit 1 a jump in units of 256 words or a long segment) and size (u16: a segment of
# 1 + v mod 64 words, or 1 + v mod 1100 when long).
def criba(inicio, alcance, pasos):
    datos = struct.pack('<II', (inicio + 4095) // 2, alcance)
    for clase, valor in pasos:
        datos += struct.pack('<BH', clase, valor)
    return datos


S = 'semillas_criba'
de_un_listado = [(0, 15)] + [(0, 63)] * 8 + [(1, 496), (0, 15), (0, 63)]
escribe(S, 'ventana_de_un_listado', criba(-2039, 1 << 27, de_un_listado))
escribe(S, 'desde_1', criba(1, 1000000, [(0, 0), (0, 2), (1, 5), (0, 15), (1, 235), (0, 6)]))
escribe(S, 'fin_de_periodo', criba(30029, 100000000, [(0, 7), (1, 1), (0, 63), (3, 100), (0, 63)]))
escribe(S, 'hasta_2a32', criba(4294900001, 132832, [(0, 63), (1, 200), (0, 63), (1, 300), (0, 63), (0, 63)]))
escribe(S, 'saltos_grandes', criba(999999001, 1 << 27, [(3, 4095), (0, 31), (1, 4095), (0, 31), (3, 1), (0, 63)]))
# Long segments: a round and a bit, and on past the look-ahead; then a jump past it by less
# than its length, and one further.
escribe(S, 'segmentos_largos', criba(-4095, 1 << 27, [(2, 512), (2, 1099), (2, 1099), (2, 1099), (2, 700),
                                                      (1, 3000), (2, 600), (1, 4095), (2, 100)]))
# The square of 65521, the largest base prime below 2^16, just past a word and a round.
escribe(S, 'cuadrado_de_65521', criba(4293001441 - 2 * 64 * 512 - 2 * 63, 1 << 27, [(2, 600), (0, 63), (2, 1099)]))


# fuzz_busqueda: instruction set (u8 modulo 3: 1 AVX2, 2 AVX-512), kind (u8: odd, a made-up
# window), y0 index (u32), count - 1 (u16), then for a made-up window the density (u8,
# 1 + v mod 12), a seed (u64) and words XOR-ed into the window (u64 each).
def busqueda(repertorio, inventada, y0, cuantos, densidad=1, semilla=0, palabras=()):
    datos = struct.pack('<BBIH', repertorio, 1 if inventada else 0, (y0 - 8) // 2, cuantos - 1)
    if inventada:
        datos += struct.pack('<BQ', densidad - 1, semilla)
        for palabra in palabras:
            datos += struct.pack('<Q', palabra)
    return datos


S = 'semillas_busqueda'
for r, nombre in ((0, 'portatil'), (1, 'avx2'), (2, 'avx512')):
    escribe(S, 'desde_8_' + nombre, busqueda(r, False, 8, 1100))
    escribe(S, 'palabras_sueltas_' + nombre, busqueda(r, False, 1000000, 64 * 7 + 5))
    escribe(S, 'hasta_2a32_' + nombre, busqueda(r, False, 4294967296 - 2 * 299, 300))
    escribe(S, 'mas_alla_de_256_' + nombre, busqueda(r, True, 2000000, 300, 8, 31))
    escribe(S, 'por_division_' + nombre, busqueda(r, True, 3000000, 200, 12, 5))
    escribe(S, 'escasa_' + nombre, busqueda(r, True, 1000000, 129, 12, 0))


# fuzz_listado: kind (u8: bit 0, anywhere up to 2^32 rather than a start below 2^20; bit 1,
# the long listing), start index (u32), lines - 1 (u32), threads - 1 (u8), failing call (u8,
# mod 20), bytes that call still writes (u32), a line to check (u32), the writer's pause (u8:
# none when a multiple of 4, else 10 us times its value mod 64).
def listado(pequeno, primero, lineas, hilos, fallo, parcial, sitio, largo=False, pausa=0):
    clase = (0 if pequeno else 1) | (2 if largo else 0)
    return struct.pack('<BIIBBIIB', clase, (primero - 8) // 2, lineas - 1, hilos - 1, fallo, parcial, sitio,
                       pausa)


S = 'semillas_listado'
escribe(S, 'un_bloque_y_una_linea', listado(True, 8, 32769, 2, 19, 0, 0))
escribe(S, 'tres_bloques_fallo_a_medias', listado(True, 8, 3 * 32768 + 1, 3, 2, 100, 5000))
escribe(S, 'un_hilo_dos_bloques_justos', listado(True, 8, 65536, 1, 19, 0, 40000))
escribe(S, 'cuatro_hilos_corte', listado(True, 1000000, 3 * 32768 - 1, 4, 3, 7, 70000))
escribe(S, 'lejos', listado(False, 2147483648 - 40000, 40000, 2, 1, 5000, 20000))
escribe(S, 'hasta_2a32', listado(False, 4294967296 - 2 * (40000 - 1), 40000, 5, 19, 0, 39990))
escribe(S, 'primera_escritura_falla', listado(True, 8, 2000, 2, 0, 33, 0))
# The threads ahead of a slow writer, with their ranuras full and reused.
escribe(S, 'anillo_entero_lento', listado(True, 8, 13 * 32768 + 5, 4, 19, 0, 300000, True, 41))
escribe(S, 'anillo_falla_con_hilos_por_delante', listado(True, 8, 13 * 32768, 4, 9, 1000, 262144, True, 63))
escribe(S, 'anillo_dos_hilos_falla', listado(False, 1000000000, 10 * 32768 + 1, 2, 7, 0, 200000, True, 1))
