# Sourced by scripts/test and bench/run: installs the Debian packages given as arguments
# that are missing, as root or through password-less sudo; otherwise prints the one
# apt-get line to run and exits non-zero.

instala_paquetes() {
  if ! command -v dpkg-query >/dev/null; then
    echo "not a Debian system: make sure these (or their equivalents) are installed:" >&2
    echo "  $*" >&2
    return
  fi
  local faltan=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
  done
  ((${#faltan[@]})) || return 0
  local como=()
  if ((EUID != 0)); then
    if sudo -n true 2>/dev/null; then
      como=(sudo -n)
    else
      echo "missing Debian packages; as root, run:" >&2
      echo "  apt-get install --no-install-recommends ${faltan[*]}" >&2
      exit 1
    fi
  fi
  echo "== installing ${faltan[*]}"
  "${como[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${como[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${faltan[@]}"
}

