#!/bin/sh
# The faces (command-line tool, Python extension) are built on the shared
# library's public API alone: none defines one of the library's functions,
# neither an internal one (namespace wsj, the hidden wsj_internal_ names)
# nor an exported one.
#   $1 nm   $2 the list of exported names   $3... the faces' binaries
set -u
nm=$1 exported=$2
shift 2
status=0
for face in "$@"; do
  copies=$("$nm" -C --defined-only "$face" | sed 's/^[0-9a-fA-F]* *[A-Za-z] //' |
    awk -v list="$exported" 'BEGIN { while ((getline name < list) > 0) exported[name] = 1 }
      /^wsj::/ || /^wsj_internal_/ || ($0 in exported) { print }' | sort -u)
  if [ -n "$copies" ]; then
    echo "FAIL: $(basename "$face") defines functions of the library:"
    echo "$copies" | head -20 | sed 's/^/  /'
    status=1
  fi
done
[ $status -eq 0 ] && echo "ok: $(for face in "$@"; do basename "$face"; done | tr "\n" " ")defines none of the library's functions"
exit $status
