# The Debian mirror this machine's apt is configured with, for scripts that fetch packages
# or sources through an apt state of their own. Sourced; sets
#   debian_mirror           the archive (the repository of the release without a suffix)
#   debian_security_mirror  the security archive (the repository of RELEASE-security)
# from `apt-get indextargets`, which lists the machine's sources whatever their format
# (sources.list or deb822 .sources files). Fails when apt names no Debian archive.
apt_mirror_read() {
  local uri release _
  debian_mirror= debian_security_mirror=
  while IFS='|' read -r uri release _; do
    uri=${uri%/}
    case "$release" in
      *-security) [[ -n "$debian_security_mirror" ]] || debian_security_mirror=$uri ;;
      *-*) ;;
      ?*) [[ -n "$debian_mirror" ]] || debian_mirror=$uri ;;
    esac
  done < <(apt-get indextargets --format '$(REPO_URI)|$(RELEASE)|$(TARGET_OF)' 2>/dev/null |
             grep -E '\|deb(-src)?$' | sort -u)
  if [[ -z "$debian_mirror" ]]; then
    echo "apt-mirror: the machine's apt configuration names no Debian archive" >&2
    return 1
  fi
  # A machine without a security line: the security archive usually sits beside the
  # archive as DIR-security on the same host.
  [[ -n "$debian_security_mirror" ]] || debian_security_mirror=$debian_mirror-security
}
apt_mirror_read
