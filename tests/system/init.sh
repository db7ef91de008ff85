#!/bin/busybox sh
# /init of the system test's guest: a MIPS kernel with this initramfs and nothing else.
# It starts the servers on 127.0.0.1, runs the tool's cases, prints what it saw on the
# console and powers off. It judges nothing: every line of the report starts with "RW-" and
# tests/system/judge.py decides on the host.
#
# Report lines:
#   RW-BEGIN / RW-DONE                 first and last line; without RW-DONE the run failed
#   RW-FACT CASE KEY=VALUE...          figures and outcomes of a case
#   RW-FILE CASE NAME / RW-B64 ... / RW-END
#                                      a file of a case, base64, byte for byte
#
# What the initramfs holds (see tests/system/system-test.sh): busybox, /bin/repowatch,
# /bin/make_feed, optionally /bin/tls-test-server, /etc/ssl/cert.pem (the test CA),
# /srv/tls (the server's chain and key), /srv/www (the feeds and the feed generator's CGI
# script), /srv/stall (the stalling servers' scripts) and /srv/memory-runs.
# No kernel module: this kernel has all the guest uses built in (devtmpfs, tmpfs, cgroup v2
# with the memory controller, IPv4 on loopback, the 8250 serial console, PIIX4 power-off).

/bin/busybox --install -s /bin
export PATH=/bin
mount -t devtmpfs dev /dev
# The kernel found no /dev/console in the archive; from here on the console is there.
exec 0</dev/console 1>/dev/console 2>&1
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs -o size=16m tmp /tmp
mkdir -p /sys/fs/cgroup && mount -t cgroup2 cgroup2 /sys/fs/cgroup
ip link set lo up

HTTP=127.0.0.1:8000
TLS_PORT=8443
out=/tmp/out
mkdir -p $out

fact() { echo "RW-FACT $*"; }

# emit CASE NAME FILE: the file, byte for byte (absent files are reported as such).
emit() {
  if [ -f "$3" ]; then
    echo "RW-FILE $1 $2"
    base64 -w 64 "$3" | sed 's/^/RW-B64 /'
    echo "RW-END"
  else
    fact "$1" "missing=$2"
  fi
}

now() { cut -d' ' -f1 /proc/uptime; }

# run CASE [NAME=VALUE...] -- ARGS...: the tool with ARGS, in the environment of init (no TZ)
# plus the variables given; its console and standard error go to $out/CASE.console and
# $out/CASE.stderr, reported with its exit status. A run is killed after 60 seconds.
run() {
  case_name=$1
  shift
  variables=
  while [ "$1" != -- ]; do
    variables="$variables $1"
    shift
  done
  shift
  # shellcheck disable=SC2086 # the variables are one word each
  timeout -s KILL 60 env $variables /bin/repowatch "$@" >$out/$case_name.console \
    2>$out/$case_name.stderr
  status=$?
  fact "$case_name" status=$status
  emit "$case_name" console $out/$case_name.console
  emit "$case_name" stderr $out/$case_name.stderr
}

echo "RW-BEGIN"
fact system kernel="$(uname -r)" machine="$(uname -m)" \
  cpu="$(sed -n 's/^cpu model[[:space:]]*: //p' /proc/cpuinfo | head -n 1 | tr ' ' _)" \
  mem_kb="$(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo)" \
  zoneinfo="$([ -e /usr/share/zoneinfo ] && echo yes || echo no)" \
  localtime="$([ -e /etc/localtime ] && echo yes || echo no)"

httpd -p $HTTP -h /srv/www
# A raw request shows whether httpd sends the .gz file with Content-Encoding gzip.
printf 'GET /gzip/o/r/releases.atom HTTP/1.0\r\nAccept-Encoding: gzip\r\n\r\n' |
  nc 127.0.0.1 8000 | tr -d '\r' | sed '/^$/q' | grep -i '^content-encoding:' >$out/gzip.head
fact gzip header="$(tr ' ' _ <$out/gzip.head)"

# --- The stall limit on this kernel --------------------------------------------------------
# Each server is nc running one script of /srv/stall, which notes in $out/sent when it sent
# its last byte; the tool runs with a 2-second stall limit. These cases come first, before
# crond's runs share the core.
for script in /srv/stall/*; do
  name=stall-$(basename "$script")
  nc -l -p 8001 -e "$script" &
  server=$!
  sleep 0.5
  rm -f $out/sent
  start=$(now)
  run $name REPOWATCH_STALL_TIMEOUT=2 -- -u http://127.0.0.1:8001/o/r -r -n 3 -o $out
  end=$(now)
  fact $name start=$start sent="$(cat $out/sent 2>/dev/null)" end=$end
  kill $server 2>/dev/null
  wait $server 2>/dev/null
done

# --- Cron ----------------------------------------------------------------------------------
# The clock moves to two seconds before a full minute, so the first run comes at once and
# the second a minute later, while the other cases run. crond runs with an empty
# environment; the job records its own.
mkdir -p /var/spool/cron/crontabs $out/cron
cat >/var/spool/cron/crontabs/root <<END_OF_CRONTAB
* * * * * /bin/repowatch -u http://$HTTP/atom/o/r -all -n 3 -o $out/cron >$out/cron/last.log 2>&1; env >$out/cron/env; cut -d' ' -f1 /proc/uptime >>$out/cron/runs
END_OF_CRONTAB
t=$(date +%s)
date -u -s "@$(( (t / 60 + 1) * 60 - 2 ))" >/dev/null
env -i /bin/crond -f -L $out/crond.log &
crond_pid=$!
fact cron started=$(now)

# --- Feeds from httpd, every kind, both passes ---------------------------------------------
for set in atom rss json gzip; do
  mkdir -p $out/reports-$set
  run feed-$set -- -u http://$HTTP/$set/o/r -all -n 3 -o $out/reports-$set
  emit feed-$set releases.atom $out/reports-$set/releases.atom
  emit feed-$set commits.atom $out/reports-$set/commits.atom
done

# --- The local zone as routers set it: TZ, then /etc/TZ with TZ unset ----------------------
mkdir -p $out/zone
run zone-cst-env TZ=CST-8 -- -u http://$HTTP/zone-cst/o/r -r -n 3 -o $out/zone
run zone-edt-env TZ=EST5EDT,M3.2.0,M11.1.0 -- -u http://$HTTP/zone-edt/o/r -r -n 3 -o $out/zone
echo CST-8 >/etc/TZ
run zone-cst-file -- -u http://$HTTP/zone-cst/o/r -r -n 3 -o $out/zone
rm /etc/TZ

# --- HTTPS from a TLS server inside the guest ----------------------------------------------
# The trusted roots are the file at /etc/ssl/cert.pem (OpenWrt's place): no variable is set.
# tls-test-server NAME PORT OPTIONS...: the TLS library's example server in the background
# ($server), with the chain for 127.0.0.1, once it listens; its output goes to $out/NAME.log.
tls_server() {
  name=$1 port=$2
  shift 2
  rm -f $out/$name.ready
  tls-test-server -p $port -c /srv/tls/chain.pem -k /srv/tls/key.pem -d -g -R $out/$name.ready \
    "$@" >$out/$name.log 2>&1 &
  server=$!
  waited=0
  while [ ! -e $out/$name.ready ] && kill -0 $server 2>/dev/null && [ $waited -lt 100 ]; do
    usleep 100000
    waited=$((waited + 1))
  done
}
if [ -x /bin/tls-test-server ]; then
  # One exchange each, TLS 1.2 (-v 3) and TLS 1.3 (-v 4) alone; the server then ends.
  for version in 3 4; do
    tls_server tls-server-$version $TLS_PORT -v $version
    run tls-$version -- -u https://127.0.0.1:$TLS_PORT/o/r -r -o $out
    wait $server
    fact tls-$version server_status=$?
    emit tls-$version server-log $out/tls-server-$version.log
  done
  # The certificate names 127.0.0.1 only; localhost reaches the same server.
  tls_server tls-server-name $TLS_PORT -v 4
  run tls-wrong-name -- -u https://localhost:$TLS_PORT/o/r -r -o $out
  kill $server 2>/dev/null
  wait $server 2>/dev/null
  # For the memory run over HTTPS: any version, any number of exchanges.
  tls_server tls-server-memory 8444 -i
  memory_server=$server
else
  fact tls skipped=no_tls_test_server
fi

# --- Memory on the target ------------------------------------------------------------------
# Each run alone in a cgroup of its own: memory.peak is the most memory charged to it (the
# process's pages and the kernel's on its behalf; the executable's pages, already in memory,
# stay charged to the root). BusyBox time gives the maximum resident size beside it; this
# BusyBox takes the kernel's figure, already in KiB, for pages and multiplies it by 4 (the
# page size in KiB), so the figure is divided back.
# /srv/memory-runs lists the runs, one "NAME LINK" a line (judge.py --memory-runs).
echo +memory >/sys/fs/cgroup/cgroup.subtree_control
mkdir -p $out/mem
index=0
while read -r name link; do
  [ -n "$name" ] || continue
  index=$((index + 1))
  group=/sys/fs/cgroup/run$index
  mkdir $group
  started=$(now)
  time -f '%M' -o $out/mem-$name.rss timeout -s KILL 240 /bin/sh -c \
    "echo \$\$ >$group/cgroup.procs && exec /bin/repowatch -u '$link' -r -n 1 -o $out/mem" \
    >$out/mem-$name.console 2>&1
  status=$?
  ended=$(now)
  fact mem-$name status=$status peak=$(cat $group/memory.peak) \
    rss_kb=$(( $(tail -n 1 $out/mem-$name.rss) / 4 )) \
    oom_kill=$(sed -n 's/^oom_kill //p' $group/memory.events) \
    seconds=$(awk "BEGIN { print $ended - $started }")
  emit mem-$name console $out/mem-$name.console
  rmdir $group
done </srv/memory-runs
[ -n "${memory_server:-}" ] && kill $memory_server

# --- Cron, after two runs ------------------------------------------------------------------
# What is left of crond's work: any tool, and any process crond started that has not ended.
leftovers() {
  for status in /proc/[0-9]*/status; do
    sed -n "s/^PPid:[[:space:]]*$crond_pid\$/child/p; s/^Name:[[:space:]]*repowatch\$/repowatch/p" \
      "$status" 2>/dev/null
  done | sort | tr '\n' ,
}
waited=0
while [ "$(wc -l <$out/cron/runs 2>/dev/null || echo 0)" -lt 2 ] && [ $waited -lt 150 ]; do
  sleep 1
  waited=$((waited + 1))
done
# The job's shell ends just after it notes its run.
settled=0
while [ -n "$(leftovers)" ] && [ $settled -lt 10 ]; do
  sleep 1
  settled=$((settled + 1))
done
fact cron runs="$(tr '\n' , <$out/cron/runs 2>/dev/null)" left="$(leftovers)" waited=$waited \
  settled=$settled
kill $crond_pid
emit cron releases.atom $out/cron/releases.atom
emit cron commits.atom $out/cron/commits.atom
emit cron last.log $out/cron/last.log
emit cron env $out/cron/env
emit cron crond.log $out/crond.log

echo "RW-DONE"
poweroff -f
