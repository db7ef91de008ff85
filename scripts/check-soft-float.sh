#!/usr/bin/env bash
# Checks that a static MIPS executable for a CPU without FPU holds no floating-point
# instruction anywhere (C library, C++ library, TLS, libcurl and the project's code alike),
# and that the project's own object files do not compute in floating point at all.
#
# Usage: scripts/check-soft-float.sh EXECUTABLE [PROJECT_OBJECT...]
#   EXECUTABLE      must be one static file, a plain or a position-independent executable:
#                   no interpreter, no shared library, the soft-float ABI in its MIPS ABI
#                   flags, and no instruction of the FPU (coprocessor 1) in any code
#                   section. Unstripped, the report names the functions.
#   PROJECT_OBJECT  object files of the project: besides FPU instructions, calls that hide
#                   floating point fail too (the compiler's soft-float helpers such as
#                   __adddf3 or __fixdfsi, strtod and the math functions, any callee taking
#                   or returning float or double, the unordered containers' rehash policy,
#                   whose load factor is a float). The libraries may use the helpers; the
#                   project's code keeps to integers.
# Needs objdump for MIPS (binutils-mipsel-linux-gnu reads both byte orders) and readelf.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 EXECUTABLE [PROJECT_OBJECT...]" >&2; exit 2; }
binary=$1
shift
objdump=${OBJDUMP:-mipsel-linux-gnu-objdump}
die() { echo "check-soft-float: $*" >&2; exit 1; }
command -v "$objdump" >/dev/null || die "$objdump is missing (binutils-mipsel-linux-gnu)"

# --- One static soft-float file -----------------------------------------------------------
headers=$(readelf -h -l -d -A "$binary" 2>/dev/null) || die "$binary is not an ELF file"
grep -q 'Machine:[[:space:]]*MIPS' <<<"$headers" || die "$binary is not a MIPS executable"
# A plain executable (ET_EXEC) without a dynamic section, or a static position-independent
# one (ET_DYN): its dynamic section holds only the relocations it applies to itself.
! grep -q 'INTERP' <<<"$headers" || die "$binary asks for a program interpreter: not static"
! grep -q '(NEEDED)' <<<"$headers" || die "$binary needs shared libraries: not static"
if grep -q 'Type:[[:space:]]*DYN' <<<"$headers"; then
  grep -q '(FLAGS_1).*PIE' <<<"$headers" ||
    die "$binary is a shared library, not an executable (no PIE flag)"
else
  grep -q 'Type:[[:space:]]*EXEC' <<<"$headers" || die "$binary is not an executable"
  ! grep -q 'DYNAMIC' <<<"$headers" || die "$binary has a dynamic section: not static"
fi
grep -q 'FP ABI:[[:space:]]*Soft float' <<<"$headers" ||
  die "$binary does not declare the soft-float ABI: $(grep 'FP ABI' <<<"$headers" || echo none)"

# --- The awk program shared by both checks ------------------------------------------------
# Floating-point instructions are those of coprocessor 1: its loads, stores and moves
# (lwc1 ... cfc1), its branches (bc1t, bc1f, ...), the moves on its condition codes (movf,
# movt), comparisons (c.cond.fmt, cmp.cond.fmt) and every operation on the .s, .d and .ps
# formats (add.s, cvt.d.w, trunc.w.s, ...). With calls=1 the relocations are read too.
scan='
  function report(what) {
    if (!((object, function_name) in seen)) {
      seen[object, function_name] = 1
      printf "%s: %s: %s\n", object, function_name, what
    }
  }
  /^[^ \t].*:[ \t]+file format/ { object = $1; sub(/:$/, "", object); next }
  /^[0-9a-f]+ <.*>:$/ {
    function_name = $0; sub(/^[0-9a-f]+ </, "", function_name); sub(/>:$/, "", function_name)
    next
  }
  /^[ \t]+[0-9a-f]+: R_MIPS_/ {
    if (!calls) next
    symbol = $0; sub(/^[ \t]+[0-9a-f]+: R_MIPS_[A-Z0-9_]+[ \t]+/, "", symbol)
    sub(/[+-]0x[0-9a-f]+$/, "", symbol)
    if (symbol ~ /^__(fix|fixuns)(sf|df|tf|xf)(si|di|ti)$/ ||
        symbol ~ /^__(float|floatun)(si|di|ti)(sf|df|tf|xf)$/ ||
        symbol ~ /^__[a-z]+(sf|df|tf|xf)[23]$/ ||
        symbol ~ /^(strto(d|f|ld)|atof|sqrtf?|powf?|floorf?|ceilf?|l?l?roundf?|truncf?|fmodf?|log(10|2)?f?|exp2?f?|frexpf?|ldexpf?|modff?|fabsf?)$/ ||
        symbol ~ /[(, ](float|double|long double)[,)]/ ||
        symbol ~ /_Prime_rehash_policy::_M_(need_rehash|next_bkt)\(/ ||
        symbol ~ /std::__[0-9a-z_]*::__next_prime\(|__rehash/) {
      if (length(symbol) > 200) symbol = substr(symbol, 1, 200) "..."
      report("calls " symbol)
    }
    next
  }
  /^[ \t]+[0-9a-f]+:\t/ {
    line = $0; sub(/^[ \t]+[0-9a-f]+:\t/, "", line)
    split(line, words, /[ \t]+/); op = words[1]
    if (op ~ /c1$/ || op ~ /^bc1/ || op ~ /^cop1/ || op ~ /^c\./ || op ~ /^cmp\./ ||
        op == "movf" || op == "movt" || op ~ /\.(s|d|ps)$/ || op ~ /\.(s|d|ps)\./)
      report(line)
  }'

found=$("$objdump" -d --no-show-raw-insn -C "$binary" | awk -v calls=0 "$scan")
if [[ -n "$found" ]]; then
  echo "check-soft-float: FPU instructions in $binary (function: first use):" >&2
  sed 's/^[^:]*: //' <<<"$found" | head -n 50 >&2
  die "a CPU without FPU faults on these: rebuild that code for soft float"
fi
instructions=$("$objdump" -d --no-show-raw-insn "$binary" | grep -c $'^ *[0-9a-f]*:\t' || true)
echo "check-soft-float: $binary: static, soft-float ABI, $instructions instructions, none of the FPU" >&2

# --- The project's own code ---------------------------------------------------------------
[[ $# -gt 0 ]] || exit 0
found=$("$objdump" -d -r --no-show-raw-insn -C "$@" | awk -v calls=1 "$scan")
if [[ -n "$found" ]]; then
  echo "check-soft-float: floating point in the project's own code (object: function: first use):" >&2
  echo "$found" >&2
  die "the target has no FPU: use integer arithmetic in the functions above"
fi
echo "check-soft-float: no floating point in $# object files of the project" >&2
