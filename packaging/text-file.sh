#!/usr/bin/env bash
# One of the texts shipped beside the program, from its UTF-8 source to
# Shift_JIS (CP932): the lines of this system's blocks kept, the other's
# dropped, and the line ends the system's viewers expect.
#
#   text-file.sh ICONV windows|linux crlf|lf SOURCE OUTPUT
#
# A block is "#if windows" (or linux), its lines, optionally "#else" and the
# other system's lines, then "#endif", each marker alone on its line.
# Written to a temporary file first: a failed conversion leaves no half file.
set -euo pipefail
ICONV=$1 SYSTEM=$2 ENDS=$3 SOURCE=$4 OUTPUT=$5
tmp="$OUTPUT.tmp.$$"
trap 'rm -f "$tmp"' EXIT
awk -v want="$SYSTEM" -v crlf="$([ "$ENDS" = crlf ] && echo 1 || echo 0)" '
    /^#if [a-z]+$/ { if (depth) { print "nested #if at line " NR > "/dev/stderr"; exit 2 }
                     depth = 1; keep = ($2 == want); next }
    /^#else$/      { if (!depth) { print "#else without #if at line " NR > "/dev/stderr"; exit 2 }
                     keep = !keep; next }
    /^#endif$/     { if (!depth) { print "#endif without #if at line " NR > "/dev/stderr"; exit 2 }
                     depth = 0; next }
    !depth || keep { printf "%s%s\n", $0, (crlf ? "\r" : "") }
    END            { if (depth) { print "#if without #endif" > "/dev/stderr"; exit 2 } }
' "$SOURCE" | "$ICONV" -f UTF-8 -t CP932 >"$tmp"
mv "$tmp" "$OUTPUT"
trap - EXIT
