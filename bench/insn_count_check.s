# A check of bench/insn_count_plugin.c: a static mipsel program whose instructions are
# counted by hand. The loop runs COUNT times (set with --defsym COUNT=N when assembled); the
# whole run executes 3 * COUNT + 5 instructions:
#   lui, ori (li of COUNT: at least 0x10000, with a non-zero low half), then the loop's addiu,
#   bnez and delay-slot nop COUNT times, then addiu, addiu (exit's number and status) and
#   syscall.
        .text
        .set    noreorder
        .globl  __start
__start:
        li      $t0, COUNT
1:      addiu   $t0, $t0, -1
        bnez    $t0, 1b
        nop
        li      $v0, 4001       # exit
        li      $a0, 0
        syscall
