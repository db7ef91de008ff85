# The router architectures that cross.sh builds for, sourced by cross.sh and
# scripts/cross-libs.sh. cross_target NAME sets, for one of them:
#   zig_target   the target triple for zig cc / zig c++ (always musl: one static file)
#   zig_cpu      the CPU and its features (-mcpu)
#   soft_float   1 when the target has no FPU and the file must hold no floating-point
#                instruction (checked by scripts/check-soft-float.sh)
#   qemu         the emulator and its options, empty when the build machine runs it
#   openssl_os   OpenSSL's Configure target (the generic ones: the C code, no assembly)
#   gnu_host     the --host triple of the autoconf-configured libraries
#   processor    CMAKE_SYSTEM_PROCESSOR
cross_targets=(mipsel mips armv7 aarch64 x86_64)

cross_target() {
  soft_float=0
  qemu=()
  case "$1" in
    mipsel)
      # 24Kc: a MIPS32r2 core without FPU, so qemu faults on any floating-point instruction.
      zig_target=mipsel-linux-musl zig_cpu=mips32r2+soft_float soft_float=1
      qemu=(qemu-mipsel-static -cpu 24Kc) openssl_os=linux-generic32
      gnu_host=mipsel-linux-musl processor=mipsel ;;
    mips)
      zig_target=mips-linux-musl zig_cpu=mips32r2+soft_float soft_float=1
      qemu=(qemu-mips-static -cpu 24Kc) openssl_os=linux-generic32
      gnu_host=mips-linux-musl processor=mips ;;
    armv7)
      zig_target=arm-linux-musleabihf zig_cpu=generic+v7a+vfp3d16 
      qemu=(qemu-arm-static) openssl_os=linux-generic32
      gnu_host=arm-linux-musleabihf processor=armv7l ;;
    aarch64)
      zig_target=aarch64-linux-musl zig_cpu=generic
      qemu=(qemu-aarch64-static) openssl_os=linux-generic64
      gnu_host=aarch64-linux-musl processor=aarch64 ;;
    x86_64)
      zig_target=x86_64-linux-musl zig_cpu=x86_64
      openssl_os=linux-generic64 gnu_host=x86_64-linux-musl processor=x86_64 ;;
    *) return 1 ;;
  esac
}
