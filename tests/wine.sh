#!/bin/sh
# The Windows tests' private Wine prefix. `prepara DIR EXE` creates it when needed (Wine's
# slow first start) and leaves a wine server and its services running, detached from the
# tests' output, so that every test starts the program at once; it does nothing and returns
# 77 (skipped) when the program EXE is not built. `para DIR` stops them. Wine keeps its
# server's socket in a wine-XXXXXX folder of TMPDIR: here DIR.tmp, beside the prefix, which
# `para` removes, so that nothing is left in the system's temporary folder.
set -eu
uso() {
  echo "uso: $0 prepara CARPETA PROGRAMA | para CARPETA" >&2
  exit 2
}
case "${1-}" in
  prepara) [ $# -eq 3 ] || uso ;;
  para) [ $# -eq 2 ] || uso ;;
  *) uso ;;
esac
export WINEPREFIX="$2" WINEDEBUG=-all TMPDIR="$2.tmp"
# No menu entries in the home folder, and no Mono or Gecko installers.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
case "$1" in
  prepara)
    if [ ! -e "$3" ]; then
      echo "$3 is not built: nothing to run under Wine"
      exit 77
    fi
    mkdir -p "$WINEPREFIX" "$TMPDIR"
    wineserver -p </dev/null >/dev/null 2>&1 || true  # persistent; one may already be running
    wineboot -i </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  para)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$TMPDIR"
    ;;
esac
