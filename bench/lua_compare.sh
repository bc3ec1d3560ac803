#!/usr/bin/env bash
# Runs macro workloads here and in Lua 5.4 in the same run and prints both times per statement
# and their ratio, one line per shape, each measured right before its Lua twin.
# The shapes: the interpreter benchmark's macro (250 blocks of an assignment with arithmetic, a
# condition whose THEN part assigns, a jump and its label), and those of bench_macro_shapes:
# WENN/SONST chains over time variables, a state switched off and on, the clock compared with a
# time literal, texts joined, compared and copied, an object's number counted up, and a macro
# called. Lua runs the same 250 blocks as one function on global variables, which live in a
# table as macro variables do (the figure the goal ratio is measured against); its time per run
# is divided by the number of statements our run executes. Every shape also runs on Lua locals,
# Lua's fastest form (each line of the prologue declared local, a function too).
# Then the compiler beside Lua's load() on the same source: one macro of 1,000 and of 5,000 lines
# (the first shape's blocks), and 5,000 macros of 15 lines (bench_compiler's project; Lua loads
# each as a chunk of its own); each the first compile of a fresh process, median of five, with
# the page faults that compile or load took (the first touch of a page of new memory is one).
# Usage: bench/lua_compare.sh [build folder with bench_interpreter, bench_macro_shapes and
#        bench_compiler, default build-rel]
# Needs lua5.4 (installed by scripts/deps); a benchmark dependency only.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-rel}
LUA=${LUA:-lua5.4}
command -v "$LUA" >/dev/null || { echo "lua5.4 fehlt: scripts/deps" >&2; exit 1; }
for b in bench_interpreter bench_macro_shapes bench_compiler; do
  [ -x "$BUILD/$b" ] || { echo "$BUILD/$b fehlt" >&2; exit 1; }
done
# Measured as on most desktops, without TZ: local time must not cost a reading of the zone file.
unset TZ

# $1 program, $2 filter, $3 counter: the counter of the first benchmark.
# The benchmark's output is read only after it has ended: a reader started beside it in a pipe
# would take the pinned core from it while it is being timed.
ours() {
  local out
  out=$(QT_QPA_PLATFORM=offscreen "$BUILD/$1" --benchmark_filter="$2" --benchmark_min_time=1 \
    --benchmark_format=json 2>/dev/null)
  python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(b['$3'])" <<<"$out"
}

# $1 prologue, $2 block (%d: the block's number), $3 statements our run executes; prints
# nanoseconds per statement.
lua_run() {
  "$LUA" - "$1" "$2" "$3" <<'LUA'
local prologue, block, statements = ...
local blocks = 250
local parts = {prologue .. "\nreturn function()\n"}
for i = 1, blocks do parts[#parts + 1] = string.format(block, i, i) .. "\n" end
parts[#parts + 1] = "end\n"
local macro = assert(load(table.concat(parts)))()
local runs, start = 0, os.clock()
repeat
  for _ = 1, 100 do macro() end
  runs = runs + 100
until os.clock() - start > 1.0
print((os.clock() - start) * 1e9 / (runs * tonumber(statements)))
LUA
}

report() {  # $1 name, $2 ours, $3 Lua
  python3 -c "import sys; n,o,l=sys.argv[1],float(sys.argv[2]),float(sys.argv[3]); \
print(f'{n:<22} Vesmaro Arvent {o:8.2f} ns   Lua 5.4 {l:6.2f} ns   ratio {o/l:6.2f}')" "$1" "$2" "$3"
}

echo "ns per statement; Lua 5.4 on globals unless said"

# The interpreter benchmark's macro: four statements executed per block.
bench_block='n = a + b * 2
if n > a then
  a = b
end
goto L%d
n = 0
::L%d::'
o=$(python3 -c "print($(ours bench_interpreter 'BM_MacroWithEvents$' per_statement) * 1e9)")
report "Rechnen, WENN, GEHEZU" "$o" "$(lua_run 'a, b, n = 1, 2, 0' "$bench_block" 1000)"
report "  (Lua locals)" "$o" "$(lua_run 'local a, b, n = 1, 2, 0' "$bench_block" 1000)"

# name | shape | Lua prologue | Lua block
while IFS='|' read -r name shape prologue block; do
  stmts=$(ours bench_macro_shapes "BM_Shape/$shape\$" statements)
  o=$(python3 -c "print($(ours bench_macro_shapes "BM_Shape/$shape\$" per_statement) * 1e9)")
  report "$name" "$o" "$(lua_run "$(printf '%b' "$prologue")" "$(printf '%b' "$block")" "${stmts%.*}")"
  report "  (Lua locals)" "$o" "$(lua_run "$(printf '%b' "$prologue" | sed 's/^/local /')" \
    "$(printf '%b' "$block")" "${stmts%.*}")"
done <<'SHAPES'
WENN/SONST Uhrzeiten|TimeChain|u, v, w, n = 1/24, 22/24, 23/24, 0|if u > v then n = 1 else if u < w then n = 2 else n = 3 end end
z:=aus / z:=an|StateSwitch|z = 0|z = 0\nz = 1
UHRZEIT>"08:00:00"|ClockVersusLiteral|uhrzeit, n = 0.5, 0|if uhrzeit > 8/24 then n = 1 end
Texte|Texts|s, t, k, n = "", "abc", "", 0|s = t .. "x"\nif s == t then n = 1 end\nk = s
Zaehler:=Zaehler+1|ObjectCounter|Zaehler = 0|Zaehler = Zaehler + 1
Makro ausführen|Call|n = 0\nfunction Helfer() n = n + 1 end|Helfer()
SHAPES

# $1 shape ("lines" or "macros"), $2 size; prints the milliseconds of the first load() of the
# source in a fresh process.
lua_load() {
  "$LUA" - "$1" "$2" <<'LUA'
local shape, n = ...
n = tonumber(n)
local chunks = {}
if shape == "lines" then
  local parts, lines, i = {}, 0, 0
  while lines < n do
    parts[#parts + 1] = string.format(
      "n = a + b * 2\nif n > a then\na = b\nend\ngoto L%d\nn = 0\n::L%d::", i, i)
    lines, i = lines + 7, i + 1
  end
  chunks[1] = table.concat(parts, "\n")
else
  for i = 0, n - 1 do
    local self, o, m = "Obj" .. i, "Obj" .. (i + 1) % n, "Obj" .. (i + 7) % n
    chunks[#chunks + 1] = string.format([[if %s == 1 then
%s = 1
warte(5)
%s = 0
else
%s = %s
end
if geschaltet(%s) and uhrzeit > "08:00:00" then
starte(%s)
end
nosend(%s)
warte(120)
aufrufen(%s)
%s = 1 - %s
%s = %s]], o, m, m, o, m, o, m, o, o, o, o, self, o)
  end
end
-- Minor faults of this process so far: the tenth field of its stat line, after the name's ")".
local function faults()
  local f = assert(io.open("/proc/self/stat"))
  local stat = f:read("l")
  f:close()
  local fields = {}
  for w in stat:match("%) (.*)"):gmatch("%S+") do fields[#fields + 1] = w end
  return tonumber(fields[8])
end
local before = faults()
local start = os.clock()
for _, c in ipairs(chunks) do assert(load(c)) end
local ms = (os.clock() - start) * 1e3
print(ms, faults() - before)
LUA
}

median5() {  # the run with the median first number of five runs of a command that prints numbers
  for _ in 1 2 3 4 5; do "$@"; done | sort -g | sed -n 3p
}
first_compile() {  # $1 benchmark name: milliseconds and page faults of its one compile
  local out
  out=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench_compiler" --benchmark_filter="^$1/iterations:1\$" \
    --benchmark_format=json 2>/dev/null)
  python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; \
print(b['real_time'] * {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b['time_unit']], \
int(b['page_faults']))" <<<"$out"
}
report_ms() {  # $1 name, $2 ours, $3 Lua: "milliseconds page-faults" each
  python3 -c "import sys; n=sys.argv[1]; o,of=sys.argv[2].split(); l,lf=sys.argv[3].split(); \
o,l=float(o),float(l); \
print(f'{n:<22} Vesmaro Arvent {o:8.2f} ms {of:>6} faults   Lua load() {l:6.2f} ms {lf:>5} faults' \
f'   ratio {o/l:6.2f}')" "$1" "$2" "$3"
}

echo "first compile in a fresh process, ms; Lua 5.4 load() of the same source"
report_ms "1.000 Zeilen" "$(median5 first_compile BM_FirstCompileLines/1000)" \
  "$(median5 lua_load lines 1000)"
report_ms "5.000 Zeilen" "$(median5 first_compile BM_FirstCompileLines/5000)" \
  "$(median5 lua_load lines 5000)"
report_ms "5.000 Makros, 15 Zeilen" "$(median5 first_compile BM_FirstCompileProject/5000)" \
  "$(median5 lua_load macros 5000)"
