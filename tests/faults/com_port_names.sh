#!/usr/bin/env bash
# COM ports numbered from 10 on, as USB adapters get them, under Wine: a
# socat line linked into the prefix as com12, and a host whose settings file
# names it (in any case) opens it; a number with no device behind it still
# gives the "can't open" box.
#   com_port_names.sh WINE_RUN HOST_EXE LIBRARY_DLL WORK_DIR
source "$(dirname "$0")/../install/common.sh"
wine_run=$1 host=$2 library=$3 work=$4
fresh_dir "$work"
cd "$work"
windows_path() { echo "Z:$1" | tr / '\\'; }
prefix=$(sed -n "s/^export WINEPREFIX='\(.*\)'\$/\1/p" "$wine_run")
"$wine_run" cmd /c exit >/dev/null 2>&1  # makes the prefix on a first run
mkdir -p "$prefix/dosdevices" scans

# COM12 and COM13 are this check's alone; the lock keeps two runs apart.
exec {com_lock}>"$prefix/com12.lock"
flock -w 120 "$com_lock" || fail "COM12 stayed held"
cleanup() {
  stop_scanner_line "$work/port"
  rm -f "$prefix/dosdevices/com12" "$prefix/dosdevices/com13"
}
trap cleanup EXIT
start_scanner_line "$work/port" "$work/scanner"
ln -sfn "$(readlink -f port)" "$prefix/dosdevices/com12"
rm -f "$prefix/dosdevices/com13"
cp "$host" host.exe
cp "$library" "$(basename "$library")"

#   Port setting | what the host prints first
while IFS='|' read -r port printed; do
  printf '[SCAN]\r\nPort=%s\r\n' "$port" >Tessival.ini
  output=$("$wine_run" "$(windows_path "$work/host.exe")" "$(basename "$library")" \
    "$(windows_path "$work/scans")\\" 2>&1 {com_lock}>&- | tr -d '\r') || fail "host with Port=$port: $output"
  [ "$(head -n1 <<<"$output")" = "$printed" ] || fail "Port=$port: the host printed: $output"
done <<'TABLE'
COM12|InitRead 1
com12|InitRead 1
Com12|InitRead 1
COM13|can't open COM13 
TABLE
echo "COM port names checked"
