# Time from the count being typed to the first 1000 lines of the largest listing arriving:
# starts primos with pipes, waits for the prompt, sends the count and counts line feeds.
import os, subprocess, sys, time

def una_vez(programa):
    proceso = subprocess.Popen([programa], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    salida = proceso.stdout.fileno()
    visto = b""
    while not visto.endswith(b"Numero de resultados: "):
        visto += os.read(salida, 4096)
    inicio = time.perf_counter()
    proceso.stdin.write(b"2147483647\n")
    lineas = 0
    while lineas < 1000:
        lineas += os.read(salida, 1 << 16).count(b"\n")
    transcurrido = time.perf_counter() - inicio
    proceso.kill()
    proceso.wait()
    return transcurrido

medidas = sorted(una_vez(sys.argv[1]) for _ in range(9))
print(f"median {medidas[4] * 1000:.2f} ms, min {medidas[0] * 1000:.2f} ms, max {medidas[-1] * 1000:.2f} ms (9 runs)")
