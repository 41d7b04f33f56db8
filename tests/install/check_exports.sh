#!/usr/bin/env bash
# The shared library exports its C API and nothing else: every name listed in
# exported_symbols.txt is defined, and no C++-mangled name leaks out of the
# hidden-visibility build.
set -euo pipefail
lib=$1
here=$(cd "$(dirname "$0")" && pwd)
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
mangled=$(grep '^_Z' <<<"$defined" || true)
if [ -n "$mangled" ]; then
    echo "C++ symbols exported from $lib:"
    c++filt <<<"$mangled"
    exit 1
fi
missing=$(grep -v '^#' "$here/exported_symbols.txt" | grep . | sort -u | comm -23 - <(echo "$defined"))
if [ -n "$missing" ]; then
    echo "not exported from $lib:"
    echo "$missing"
    exit 1
fi
echo "$(wc -l <<<"$defined") C symbols exported, every listed one present, none mangled"
