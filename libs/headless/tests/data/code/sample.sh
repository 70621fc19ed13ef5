#!/usr/bin/env bash
# Builds one target and runs its tests.
set -euo pipefail
target=${1:-syntax}
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then
  jobs=4
fi
for kind in debug release; do
  echo "building $target ($kind) with $jobs jobs"
  cmake --build "build/$kind" -j "$jobs" --target "${target}_tests"
done
