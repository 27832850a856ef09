#!/bin/bash
# Fails when a folder under src/ includes, directly or through others, a
# folder that includes it back: each folder is one layer, and a layer leans
# only on the ones below it. Prints the folder graph and every pair that
# leans both ways.
#   folder_cycles.sh SOURCE_DIR   (the tree's src/)
set -euo pipefail
src=${1:?usage: folder_cycles.sh SOURCE_DIR}
cd "$src"

declare -A edges   # "from to" -> 1
declare -a folders
for dir in */; do folders+=("${dir%/}"); done

for from in "${folders[@]}"; do
    while IFS= read -r to; do
        [[ -n $to && $to != "$from" && -d $to ]] && edges["$from $to"]=1
    done < <(grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$from" \
                 | sed -E 's/.*"([^"/]+)\/$/\1/' | sort -u)
done

# Which folders each one reaches, by repeated steps until nothing changes.
declare -A reaches
for edge in "${!edges[@]}"; do reaches[$edge]=1; done
changed=1
while ((changed)); do
    changed=0
    for a in "${folders[@]}"; do
        for b in "${folders[@]}"; do
            [[ -n ${reaches["$a $b"]:-} ]] || continue
            for c in "${folders[@]}"; do
                if [[ -n ${reaches["$b $c"]:-} && -z ${reaches["$a $c"]:-} ]]; then
                    reaches["$a $c"]=1
                    changed=1
                fi
            done
        done
    done
done

for edge in "${!edges[@]}"; do echo "$edge"; done | sort | sed 's/ / -> /'
status=0
for a in "${folders[@]}"; do
    for b in "${folders[@]}"; do
        if [[ $a < $b && -n ${reaches["$a $b"]:-} && -n ${reaches["$b $a"]:-} ]]; then
            echo "cycle: $a and $b include each other" >&2
            status=1
        fi
    done
done
exit $status
