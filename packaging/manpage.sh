#!/bin/sh
# Writes a gzipped manual page made from a program's --help output:
#   manpage.sh PROGRAM NAME VERSION SUMMARY OUTPUT.gz
# The help's first line "usage: NAME ARGS" becomes the synopsis, a line
# "word:" a section, a line "  TERM  TEXT" an entry of that section, the rest
# the description.
set -eu
program=$1 name=$2 version=$3 summary=$4 output=$5
"$program" --help | LC_ALL=C.UTF-8 awk -v name="$name" -v version="$version" -v summary="$summary" '
# Backslashes escaped; a hyphen that starts an option or stands alone is a minus.
function esc(s,   out, i, c, prev) {
  gsub(/\\/, "\\e", s)
  out = ""; prev = " "
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c == "-" && (prev == " " || prev == "[" || prev == "-" || prev == "|")) out = out "\\-"
    else out = out c
    prev = c
  }
  return out
}
function line(s) { s = esc(s); if (s ~ /^[.\047]/) s = "\\&" s; return s }
BEGIN {
  printf ".TH %s 1 \"\" \"So\\-10 %s\" \"User Commands\"\n", toupper(name), version
  printf ".SH NAME\n%s \\- %s\n", esc(name), esc(summary)
}
NR == 1 && /^usage: / {
  sub(/^usage: [^ ]+ ?/, "")
  printf ".SH SYNOPSIS\n.B %s\n%s\n.SH DESCRIPTION\n", esc(name), line($0)
  next
}
/^$/ { gap = 1; next }
/^[A-Za-z][A-Za-z ]*:$/ { sub(/:$/, ""); printf ".SH %s\n", toupper($0); gap = 0; next }
/^  [^ ]/ {
  entry = substr($0, 3); term = entry; text = ""
  if (match(entry, /  +/)) { term = substr(entry, 1, RSTART - 1); text = substr(entry, RSTART + RLENGTH) }
  printf ".TP\n.B %s\n%s\n", esc(term), line(text)
  gap = 0
  next
}
{ if (gap) print ".PP"; gap = 0; print line($0) }
' | gzip -9n > "$output"
