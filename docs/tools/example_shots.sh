#!/usr/bin/env bash
# Draws the pictures of the examples gallery: every example with a NAME.pixels fixture (the
# drawing examples) is compiled and run in console mode with its input, and its drawing saved as
# OUT_DIR/NAME.png. Usage: example_shots.sh ZNCOMP ZNRUN SOURCE_DIR OUT_DIR
set -euo pipefail
zncomp=$1 znrun=$2 source_dir=$3 out=$4
fixtures="$source_dir/tests/fixtures/examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen ZINTRA_REGISTRY="$work/registry.sqlite3"
for pixels in "$fixtures"/*.pixels; do
    name=$(basename "$pixels" .pixels)
    input=/dev/null
    [ -f "$fixtures/$name.in" ] && input="$fixtures/$name.in"
    "$zncomp" --build "$source_dir/examples/$name.zn" -o "$work/$name.app"
    (cd "$work" && "$znrun" --console --screenshot "$out/$name.png" "$name.app" <"$input" >/dev/null)
done
