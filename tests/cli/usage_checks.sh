#!/usr/bin/env bash
# The tool's word on a command line that is not what it seems: a missing
# command named with the likely mistake, --help and --version wherever they
# stand, a pack part that does not fit refused or (asked) left out with a
# warning, a settings value reported as written; and the man page's OPTIONS
# naming every option of --help.
#   usage_checks.sh PALVIX WORK_DIR VERSION MAN_PAGE
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2 version=$3 man_page=$4
fresh_dir "$work"
cd "$work"

printf '[QR]\nScale=abc\n' >abc.ini
printf 'a note\n' >note.txt
head -c 7000 /dev/zero | tr '\0' i >image.bin
head -c 500 /dev/zero | tr '\0' o >other.bin
head -c 6000 /dev/zero | tr '\0' 7 >digits.txt
head -c 1500 /dev/zero | tr '\0' i >image1500.bin

# Exit status and a part of the message on standard error.
#   arguments | status | message (a fixed string)
expect_failures "$palvix" <<'TABLE'
-o x.png Hello|2|missing command: did you mean 'palvix text ...'
-l H -o x.png Hello|2|missing command: did you mean 'palvix text ...'
--port /dev/null text x|2|missing command: did you mean 'palvix send ...' or 'palvix listen ...'
Hello|2|unknown command 'Hello': did you mean 'palvix text Hello'?
--bogus|2|unknown option '--bogus' and no command
text x --config abc.ini|1|the settings file's Scale reads as 0, not 1 to 100 pixels per module
pack --text note.txt --image image.bin --other other.bin -o p.bmp|1|the part --other other.bin (500 bytes) does not fit: the parts may total 7080 bytes, and 7007 come before it
pack --image image.bin --other image.bin -o p.bmp|1|the part --other image.bin (7000 bytes) does not fit: the parts may total 7080 bytes, and 7000 come before it
pack --image image.bin --other image.bin -o p.bmp|1|nothing written; --allow-partial makes the payload without it
send --port /dev/null pack --text note.txt --image image.bin --other other.bin|1|the part --other other.bin (500 bytes) does not fit
send --port /dev/null pack --text note.txt --image image.bin --other other.bin|1|nothing sent; --allow-partial sends the payload without it
pack --text digits.txt --image image1500.bin -l L -o partial.bmp --allow-partial|0|left out: the part --image image1500.bin (1500 bytes) does not fit: the parts may total 7080 bytes, and 6000 come before it
TABLE
[ ! -e p.bmp ] || fail "a refused pack wrote a bitmap"
[ -s partial.bmp ] || fail "pack --allow-partial wrote no bitmap"

# Bare palvix: the usage on standard error, nothing on standard output, 2.
status=0
"$palvix" >bare.out 2>bare.err || status=$?
[ "$status" = 2 ] || fail "bare palvix: status $status"
[ ! -s bare.out ] || fail "bare palvix wrote to standard output: $(cat bare.out)"
grep -q '^usage: palvix text TEXT' bare.err && grep -q '^palvix: missing command$' bare.err ||
  fail "bare palvix said: $(cat bare.err)"

# --help and --version wherever they stand, before a "--"; after it, an operand.
#   arguments | what standard output starts with
while IFS='|' read -r arguments expected; do
  eval "set -- $arguments"
  out=$("$palvix" "$@" 2>&1) || fail "palvix $arguments: status $?"
  [[ $out == "$expected"* ]] || fail "palvix $arguments printed: ${out:0:200}"
done <<TABLE
-V|palvix $version
text x -o v.bmp -V|palvix $version
text x -l H --version|palvix $version
send --port /dev/null --cr -V|palvix $version
listen --port /dev/null --help|usage: palvix text TEXT
text x -s 4 --help|usage: palvix text TEXT
batch - -h|usage: palvix text TEXT
text -o dash.bmp -- -V|dash.bmp
TABLE
[ ! -e v.bmp ] || fail "--version after an encoding command still encoded"

# The man page's OPTIONS list every long option that --help names (not the
# placeholder of "--name=VALUE").
options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man_page" | sed 's/\\-/-/g')
help_options=$("$palvix" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*(=VALUE)?' | grep -v '=VALUE$' | sort -u)
[ -n "$help_options" ] || fail "no option found in palvix --help"
missing=""
for option in $help_options; do
  grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$options_section" || missing+=" $option"
done
[ -z "$missing" ] || fail "the man page's OPTIONS lack:$missing"
grep -q '^\.SH FILES' "$man_page" || fail "the man page has no FILES section"
echo "usage checks passed"
