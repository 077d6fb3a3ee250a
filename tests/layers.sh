#!/usr/bin/env bash
# Fails when a source includes a header of a layer above its own. A folder's
# ui/ stands just above its engine code and below the next layer's ui/.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# Rank of a layer; peers share a rank and may not include each other.
rank() {
  case "$1" in
    common) echo 0 ;;
    config) echo 1 ;;
    database) echo 2 ;;
    validation) echo 3 ;;
    generator) echo 4 ;;
    records | sequencing) echo 5 ;;
    daily | registers) echo 6 ;;
    app) echo 7 ;;
    cli) echo 8 ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  layer="${rel%%/*}"
  own=$(rank "$layer")
  [ -n "$own" ] || { echo "$rel: pasta sem camada"; status=1; continue; }
  own_ui=0
  [[ "$rel" == */ui/* ]] && own_ui=1
  while IFS= read -r inc; do
    target="${inc%%/*}"
    [ -d "$src/$target" ] || continue
    theirs=$(rank "$target")
    their_ui=0
    [[ "$inc" == */ui/* ]] && their_ui=1
    if [ "$target" = "$layer" ]; then
      [ $their_ui -le $own_ui ] && continue
    elif [ "$theirs" -lt "$own" ] && [ $their_ui -le $own_ui ]; then
      continue
    fi
    echo "$rel inclui $inc"
    status=1
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.hpp')
exit $status
