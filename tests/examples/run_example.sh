#!/usr/bin/env bash
# Compiles one example, runs it in console mode with its input (if it has one) and compares what
# it prints with the expected text; a drawing example's screenshot must have the pixels listed in
# NAME.pixels. Usage: run_example.sh ZNCOMP ZNRUN EXAMPLE.zn FIXTURE_DIR WORK_DIR CHECK_PIXELS
set -euo pipefail
zncomp=$1 znrun=$2 source=$3 fixtures=$4 work=$5 check_pixels=$6
name=$(basename "$source" .zn)
mkdir -p "$work"
applet="$work/$name.app"
"$zncomp" --build "$source" -o "$applet"
input=/dev/null
[ -f "$fixtures/$name.in" ] && input="$fixtures/$name.in"
actual="$work/$name.out"
status=0
shot=()
[ -f "$fixtures/$name.pixels" ] && shot=(--screenshot "$work/$name.png")
"$znrun" --console "${shot[@]}" "$applet" <"$input" >"$actual" 2>"$work/$name.err" || status=$?
if [ "$status" -ne 0 ]; then
    echo "$name: exit code $status"
    cat "$work/$name.err"
    exit 1
fi
diff -u "$fixtures/$name.out" "$actual"
if [ -f "$fixtures/$name.pixels" ]; then
    "$check_pixels" "$work/$name.png" "$fixtures/$name.pixels"
fi
