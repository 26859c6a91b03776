#!/bin/sh
# Writes a gzipped manual page made from a program's --help output:
#   manpage.sh PROGRAM NAME VERSION SUMMARY OUTPUT.gz
# The help's first line "usage: NAME ARGS" becomes the synopsis, a line
# "word:" a section, a line "  TERM  TEXT" an entry of that section, the rest
# the description.
set -eu
program=$1 name=$2 version=$3 summary=$4 output=$5
"$program" --help | LC_ALL=C.UTF-8 awk -v name="$name" -v version="$version" -v summary="$summary" '
# Backslashes escaped; every hyphen of a word that starts with one (an
# option) is a minus, other hyphens stay hyphens.
function esc(s,   out, i, c, prev, opt) {
  gsub(/\\/, "\\e", s)
  out = ""; prev = " "; opt = 0
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c == "-" && (prev == " " || prev == "[" || prev == "|" || prev == "(")) opt = 1
    else if (c !~ /[-A-Za-z0-9_]/) opt = 0
    out = out ((c == "-" && opt) ? "\\-" : c)
    prev = c
  }
  return out
}
function line(s) { s = esc(s); if (s ~ /^[.\047]/) s = "\\&" s; return s }
# The description heading comes with its first line, so a help without one has none.
function text(s) {
  if (!described && !insection) { print ".SH DESCRIPTION"; described = 1; gap = 0 }
  if (gap && written) print ".PP"
  gap = 0; written = 1
  print line(s)
}
BEGIN {
  printf ".TH %s 1 \"\" \"So\\-10 %s\" \"User Commands\"\n", toupper(name), version
  printf ".SH NAME\n%s \\- %s\n", name, esc(summary)
}
NR == 1 && /^usage: / {
  sub(/^usage: [^ ]+ ?/, "")
  printf ".SH SYNOPSIS\n.B %s\n%s\n", name, line($0)
  next
}
/^$/ { gap = 1; next }
/^[A-Za-z][A-Za-z ]*:$/ { sub(/:$/, ""); printf ".SH %s\n", toupper($0); insection = 1; gap = 0; written = 0; next }
/^  [^ ]/ {
  entry = substr($0, 3); term = entry; desc = ""
  if (match(entry, /  +/)) { term = substr(entry, 1, RSTART - 1); desc = substr(entry, RSTART + RLENGTH) }
  printf ".TP\n.B %s\n%s\n", esc(term), line(desc)
  gap = 0; written = 1
  next
}
{ text($0) }
' | gzip -9n > "$output"
