# Prints the table of medians and ratios from the hyperfine JSON files and the alternated
# runs (lines "index seconds voluntary-context-switches [system-seconds [KiB handed back]]")
# that bench/run wrote.
import json, os, statistics, sys

carpeta = sys.argv[1]
def medianas(nombre):
    ruta = os.path.join(carpeta, nombre + ".json")
    if not os.path.exists(ruta):
        return None
    resultados = json.load(open(ruta))["results"]
    return [(r["command"], r["median"], r["min"], r["max"]) for r in resultados]

filas = [
    ("computo", "count 10^8 to /dev/null vs libprimesieve + to_chars", 0.25),
    ("tubo", "count 10^8 into | cat vs dd of the same bytes into | cat", 1.15),
    ("archivo", "count 10^8 into a file vs dd of the same bytes into a file", 1.15),
    ("avance", "count 5*10^8, progress line shown vs not shown", 1.01),
    ("gp", "count 10^5 to /dev/null vs PARI/GP", None),
    ("literal", "count 2000 to /dev/null vs the brute-force search", None),
]
print(f"{'comparison':62} {'primos s (min-max)':22} {'peer s (min-max)':24} {'ratio':>7} {'goal':>6}")
for nombre, texto, meta in filas:
    m = medianas(nombre)
    if m is None:
        continue
    (_, a, amin, amax), (_, b, bmin, bmax) = m
    objetivo = f"<={meta}" if meta else ""
    print(f"{texto:62} {a:7.3f} ({amin:.3f}-{amax:.3f}) {b:9.3f} ({bmin:.3f}-{bmax:.3f}) {a / b:7.3f} {objetivo:>6}")
completo, computo = medianas("completo"), medianas("computo")
if completo and computo:
    lineas = 2147483647
    tasa = lineas / completo[0][1]
    tasa_computo = 1e8 / computo[0][1]
    print(f"count 2147483647 to /dev/null: {completo[0][1]:.2f} s ({completo[0][2]:.2f}-{completo[0][3]:.2f}),"
          f" {tasa / 1e6:.0f} M lines/s; count 10^8: {tasa_computo / 1e6:.0f} M lines/s"
          f" (ratio of rates {tasa / tasa_computo:.2f})")

def alternadas(nombre):
    ruta = os.path.join(carpeta, nombre + ".alt")
    if not os.path.exists(ruta):
        return None
    por_orden = {}
    for linea in open(ruta):
        campos = linea.split()
        if 3 <= len(campos) <= 5 and campos[0].isdigit():
            sistema = float(campos[3]) if len(campos) >= 4 else float("nan")
            devuelta = int(campos[4]) if len(campos) == 5 and campos[4] != "-" else None
            por_orden.setdefault(int(campos[0]), []).append((float(campos[1]), int(campos[2]), sistema, devuelta))
    return [por_orden[k] for k in sorted(por_orden)]

bloques = -(-99999998 // 32768)  # count 10^8: its lines past the two fixed ones, in blocks
print()
print("alternated runs, medians (min-max) of /usr/bin/time")
# The goals: within 1.1 of the device idle, 1.3 with one of two processors kept busy by
# another program, 1.12 with everything on one processor.
metas = {"": 1.1, "_ocupado": 1.3, "_uno": 1.12}
for sufijo, estado in (("", "idle"), ("_ocupado", "one core busy"), ("_uno", "all on one processor")):
    cambios = alternadas("cambios" + sufijo)
    if cambios:
        v = [w for _, w, _, _ in cambios[0]]
        print(f"count 10^8 to /dev/null, {estado}: voluntary context switches {statistics.median(v):.0f}"
              f" ({min(v)}-{max(v)}), {statistics.median(v) / bloques:.3f} a block of 32768 lines")
    # Into tmpfs both sides have the kernel make the same copy into new pages.
    for nombre, texto, misma_copia in (
            ("tmpfs", "count 10^8 into a new file on /dev/shm vs dd of the same bytes", True),
            ("tubo", "count 10^8 into | cat vs a writer of ready-made bytes into | cat", False)):
        m = alternadas(nombre + sufijo)
        if not m or len(m) < 2:
            continue
        a, b = ([t for t, _, _, _ in lado] for lado in m)
        print(f"{texto}, {estado}: {statistics.median(a):.3f} ({min(a):.3f}-{max(a):.3f}) s vs"
              f" {statistics.median(b):.3f} ({min(b):.3f}-{max(b):.3f}) s, ratio {statistics.median(a) / statistics.median(b):.3f}"
              f" (goal <= {metas[sufijo]})")
        # The kernel's share, which on some machines swings between runs (the copy into new
        # tmpfs pages): the median system time of each side, and the ratio of the fastest runs.
        sa, sb = (statistics.median([s for _, _, s, _ in lado]) for lado in m)
        print(f"  system time {sa:.2f} s vs {sb:.2f} s (medians); fastest runs' ratio {min(a) / min(b):.3f}")
        # The peer does the same work every run, so its own spread is the device's: where its
        # slowest run took half as long again as its fastest, the medians measured the kernel.
        if max(b) > 1.5 * min(b):
            print(f"  the peer's own runs spread {max(b) / min(b):.2f} times: the device varied between runs")
        # The same copy should cost both sides the same system time; a quarter more on one
        # side means the streaks fell there, and the ratio measured them.
        if misma_copia and sb > 0 and not 1 / 1.25 <= sa / sb <= 1.25:
            print(f"  the same copy cost {sa / sb:.2f} times the peer's system time: the kernel's copy varied"
                  " between runs")
        # Into tmpfs, where the machine counts the memory it hands back to its host, the runs
        # during which it handed none back: their new pages were not fetched back from the host.
        if misma_copia and all(d is not None for lado in m for _, _, _, d in lado):
            ea, eb = ([t for t, _, _, d in lado if d == 0] for lado in m)
            if ea and eb:
                print(f"  runs during which no memory went back to the host ({len(ea)} and {len(eb)} of {len(a)}):"
                      f" {statistics.median(ea):.3f} vs {statistics.median(eb):.3f} s,"
                      f" ratio {statistics.median(ea) / statistics.median(eb):.3f}")
            else:
                lados = " and ".join(quien for quien, e in (("primos", ea), ("the peer", eb)) if not e)
                print(f"  memory went back to the host during every run of {lados}")
