#!/bin/sh
# The Windows tests' private Wine prefix. `prepara DIR EXE` creates it when needed (Wine's
# slow first start) and leaves a wine server and its services running, detached from the
# tests' output, so that every test starts the program at once; it does nothing and returns
# 77 (skipped) when the program EXE is not built. `para DIR` stops them, and removes the
# wine-XXXXXX folder that Wine keeps its server's socket in, in /tmp, whose name it records in
# the prefix's file `wineserver`, so that nothing is left in the system's temporary folder.
# TMPDIR is unset: Debian 13's Wine (10.0~repack-6) aborts at its start, "free(): invalid
# pointer", whenever TMPDIR is set, and without it Debian's Wine puts that folder in /tmp.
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
unset TMPDIR
export WINEPREFIX="$2" WINEDEBUG=-all
# No menu entries in the home folder, and no Mono or Gecko installers.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
case "$1" in
  prepara)
    if [ ! -e "$3" ]; then
      echo "$3 is not built: nothing to run under Wine"
      exit 77
    fi
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true  # persistent; one may already be running
    wineboot -i </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  para)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    # Only a name Wine could have made (wine- and letters and digits) is removed.
    servidor=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
    case "$servidor" in
      wine- | wine-*[!A-Za-z0-9]*) ;;
      wine-*) rm -rf "/tmp/$servidor" ;;
    esac
    ;;
esac
