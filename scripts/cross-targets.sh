# Reads the router targets of scripts/cross-targets.txt; sourced by cross.sh,
# scripts/cross-libs.sh and package.sh.
#
#   cross_targets        the names, in the table's order
#   cross_target NAME    sets, for one target, the variables below; fails for an unknown NAME
#   cross_target_where COLUMN VALUE
#                        the same for the target whose COLUMN (openwrt, debian, elf) is VALUE
#
# Variables, after the table's columns (there, "-" stands for none):
#   target_name, zig_target (triple), zig_cpu (cpu), soft_float, openwrt_arch, debian_arch,
#   elf_signature (class/data/machine), pie (1 or 0), strip_tool, float_check (a path, empty for none),
#   processor,
#   qemu         the emulator and its options as an array, empty when the build machine
#                runs the file
#   gnu_host     the --host triple of the autoconf-configured libraries (the triple)
cross_targets_table=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cross-targets.txt

cross_targets=()
cross_targets_read() {
  local name
  while read -r name _; do
    [[ -z "$name" || "$name" == \#* ]] || cross_targets+=("$name")
  done <"$cross_targets_table"
}
cross_targets_read

# cross_target_row COLUMN VALUE: sets the variables from the first row whose COLUMN is VALUE.
cross_target_row() {
  local want=$1 value=$2 name triple cpu soft qemu_bin qemu_cpu openwrt debian elf pie_col \
    strip check proc
  while read -r name triple cpu soft qemu_bin qemu_cpu openwrt debian elf pie_col strip check \
    proc; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    local -A row=([name]=$name [openwrt]=$openwrt [debian]=$debian [elf]=$elf)
    [[ "${row[$want]:-}" == "$value" ]] || continue
    target_name=$name zig_target=$triple zig_cpu=$cpu soft_float=$soft gnu_host=$triple
    openwrt_arch=$openwrt debian_arch=$debian elf_signature=$elf strip_tool=$strip
    processor=$proc pie=$pie_col
    float_check=
    [[ "$check" == - ]] || float_check=$(dirname "$cross_targets_table")/$check
    qemu=()
    if [[ "$qemu_bin" != - ]]; then
      qemu=("$qemu_bin")
      [[ "$qemu_cpu" == - ]] || qemu+=(-cpu "$qemu_cpu")
    fi
    return 0
  done <"$cross_targets_table"
  return 1
}

cross_target() { cross_target_row name "$1"; }
cross_target_where() { cross_target_row "$1" "$2"; }
