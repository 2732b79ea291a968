#!/usr/bin/env bash
# testing/ci_checks.sh BUILD_DIR: shows that the two gates of .ci/run hold. A file laid out against
# .clang-format fails scripts/check-format and a laid-out one passes; a source with a warning fails
# to compile with the flags the build dir compiles the tree with, and a clean one compiles.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

printf 'int  Twice(int x){return x*2;}\n' >"$work/misformatted.cpp"
printf 'int Twice(int x) {\n    return x * 2;\n}\n' >"$work/formatted.cpp"
if "$root/scripts/check-format" "$work/misformatted.cpp" >"$work/format.log" 2>&1; then
  fail "scripts/check-format passed a misformatted file"
fi
grep -q "misformatted.cpp:1:" "$work/format.log" || fail "the formatting failure does not name the place: $(cat "$work/format.log")"
"$root/scripts/check-format" "$work/formatted.cpp" || fail "scripts/check-format refused a formatted file"

# The command the build uses for one of the tree's own sources, pointed at a probe file instead.
compile() {
  python3 - "$build/compile_commands.json" "$1" <<'PY'
import json, shlex, sys
entries = json.load(open(sys.argv[1]))
entry = next(e for e in entries if e["file"].endswith("/engine/core/log.cpp"))
words = shlex.split(entry["command"])
out = []
skip = False
for word in words:
    if skip:
        skip = False
        continue
    if word in ("-o", "-c"):
        skip = True
        continue
    out.append(word)
print(shlex.join(out + ["-fsyntax-only", sys.argv[2]]))
PY
}
printf 'int Probe() {\n    int unused = 0;\n    return 1;\n}\n' >"$work/warning.cpp"
printf 'int Probe() {\n    return 1;\n}\n' >"$work/clean.cpp"
warning_command="$(compile "$work/warning.cpp")"
clean_command="$(compile "$work/clean.cpp")"
if (cd "$build" && eval "$warning_command") >"$work/warning.log" 2>&1; then
  fail "a source with an unused variable compiled: warnings are not errors in $build"
fi
grep -q "Werror" "$work/warning.log" || fail "the compile failed for another reason: $(cat "$work/warning.log")"
(cd "$build" && eval "$clean_command") || fail "a clean source did not compile"
echo "formatting and warning gates hold"
