#!/usr/bin/env bash
# Runs the interpreter benchmark's workload here and in Lua 5.4 in the same run and prints both
# times per statement and their ratio. The workload is the bench macro's: 250 blocks of an
# assignment with arithmetic, a condition whose THEN part assigns, a jump and its label (four
# statements executed per block). Lua runs it twice: on global variables, which live in a table
# as macro variables do (the figure the goal ratio is measured against), and on locals, Lua's
# fastest form (for information).
# Usage: bench/lua_compare.sh [build folder with bench_interpreter, default build-rel]
# Needs lua5.4 (Debian: apt-get install lua5.4); a benchmark dependency only.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-rel}
LUA=${LUA:-lua5.4}
command -v "$LUA" >/dev/null || { echo "lua5.4 fehlt: apt-get install lua5.4" >&2; exit 1; }
[ -x "$BUILD/bench_interpreter" ] || { echo "$BUILD/bench_interpreter fehlt" >&2; exit 1; }
# Local time is never read in the loop; measured as on most desktops, without TZ.
unset TZ

ours=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench_interpreter" \
  --benchmark_filter='BM_MacroWithEvents$' --benchmark_min_time=1 --benchmark_format=json |
  python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["per_statement"]*1e9)')

lua_run() {  # $1: "local " for locals, "" for globals
  "$LUA" - "$1" <<'LUA'
local decl = ...
local blocks = 250
local parts = {decl .. "a, b, n = 1, 2, 0\n"}
for i = 1, blocks do
  parts[#parts + 1] = string.format(
    "n = a + b * 2\nif n > a then\n  a = b\nend\ngoto L%d\nn = 0\n::L%d::\n", i, i)
end
parts[#parts + 1] = "return n\n"
local macro = assert(load(table.concat(parts)))
local runs, start = 0, os.clock()
repeat
  for _ = 1, 1000 do macro() end
  runs = runs + 1000
until os.clock() - start > 1.0
print((os.clock() - start) * 1e9 / (runs * blocks * 4))
LUA
}
lua_globals=$(lua_run "")
lua_locals=$(lua_run "local ")

python3 - "$ours" "$lua_globals" "$lua_locals" <<'PY'
import sys
ours, globs, locs = (float(v) for v in sys.argv[1:4])
print(f"Vesmaro Arvent:          {ours:6.2f} ns per statement")
print(f"Lua 5.4 (globals):       {globs:6.2f} ns per statement   ratio {ours / globs:5.2f}")
print(f"Lua 5.4 (locals):        {locs:6.2f} ns per statement   ratio {ours / locs:5.2f}")
PY
