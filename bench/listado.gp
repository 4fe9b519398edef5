\\ The same listing as primos, as a mathematician would write it in PARI/GP: for each even
\\ y, the first prime p >= 3 with y - p prime. The script and then the count go to gp's
\\ standard input: (cat listado.gp; cat) | gp -q -f
lista(n) = {
  if (n > 0, print("4 = 2 + 2"));
  if (n > 1, print("6 = 3 + 3"));
  forstep(y = 8, 2 * n + 2, 2,
    forprime(p = 3, y, if (isprime(y - p), print(y, " = ", p, " + ", y - p); break)));
}
print1("Numero de resultados: "); lista(input()); quit
