#!/usr/bin/env bash
# palvix batch on eight threads at once, every type that draws differently
# (also run in the ThreadSanitizer tree, where a race ends it): every record
# made, each file the single command's.
#   batch_threads.sh PALVIX WORK_DIR
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2
fresh_dir "$work"
cd "$work"
seq 1 600 | sed 's/^/thread record /' >records.txt
for type in png pdf zpl emf; do
  mkdir "$type"
  "$palvix" batch records.txt -j 8 --dpi 203 --size 25mm -o "$type/{n}.$type" >/dev/null ||
    fail "batch of $type on eight threads failed"
  [ "$(find "$type" -type f | wc -l)" = 600 ] || fail "batch of $type made $(find "$type" -type f | wc -l) files"
  for n in 1 333 600; do
    "$palvix" text "thread record $n" -t "${type^^}" --dpi 203 --size 25mm -o single >/dev/null
    cmp -s single "$type/$n.$type" || fail "$type record $n is not the single command's"
  done
done
echo "batch on eight threads made every record"
