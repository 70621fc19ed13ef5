#!/usr/bin/env bash
# Builds the markdown parser's libFuzzer target with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, outside the CMake build (which uses g++).
#   libs/markdown/fuzz/build.sh [output]      then   ./output -max_total_time=600 corpus/
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:-$root/build/fuzz/markdown_parse_fuzzer}
cxx=${CXX_FUZZ:-clang++-16}
mkdir -p "$(dirname "$out")"
srcs=$(find "$root/libs/markdown" -name '*.cpp' -not -path '*/tests/*' -not -path '*/bench/*' -not -path '*/fuzz/*')
"$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/libs" $srcs "$root/libs/xstd/panic.cpp" "$root/libs/markdown/fuzz/parse_fuzzer.cpp" \
  -lfmt -lutf8proc -o "$out"
echo "$out"
