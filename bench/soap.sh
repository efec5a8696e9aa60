#!/usr/bin/env bash
# Signed catalogue calls (queryLatestDiagSofts, 20 entries per reply) against the simulator's
# SOAP services on loopback: calls per second, and where the caller's time goes (our code, the
# generated serialisers, the SOAP runtime, the system) from a perf profile when perf works.
# Usage: bench/soap.sh [CALLS]   (default 3000)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
calls="${1:-3000}"
build_dir="$here/build-bench"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF
bench="$build_dir/bench/soap_bench"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A catalogue of twenty diagnostic programs for one account.
{
  printf '[Account.10001]\nUserName=bench\nToken=tok-bench\nSerials=978190000001\n'
} > "$work/accounts.ini"
for i in $(seq 1 20); do
  printf '[Soft.%d]\nKind=diag\nName=SOFT%d\nVehicleType=car\nExplain=Diagnostic software %d\n' "$i" "$i" "$i"
  printf '[Version.%d]\nSoftId=%d\nLanId=1001\nVersionNo=V%d.00\nUpdateTime=2026-01-01 10:00:00\nFileSize=%d\n' \
    "$((1000 + i))" "$i" "$i" "$((i * 1000))"
done > "$work/catalogue.ini"

mkfifo "$work/stdin"
"$bench" serve "$work" "$work/port" < "$work/stdin" &
server_pid=$!
exec 3>"$work/stdin"
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/services/z593SlateDiagSoftService"

"$bench" call "$url" 200 >/dev/null  # warm-up
echo "== throughput"
"$bench" call "$url" "$calls"

if perf record -q -F 4000 -o "$work/perf.data" -- "$bench" call "$url" "$calls" >/dev/null 2>&1; then
  echo "== share of the caller's CPU samples"
  perf report -i "$work/perf.data" --stdio --no-children --sort dso,sym 2>/dev/null |
    awk '/^ *[0-9.]+%/ {
      share = $1; sub("%", "", share);
      line = $0;
      if (line ~ /updatedeck::/ && line !~ /soap_(in|out|get|put|default|serialize|call|send|recv)_/) ours += share;
      else if (line ~ /soap_bench/ && line ~ /soap_/) generated += share;
      else if (line ~ /libgsoap/) runtime += share;
      else if (line ~ /\[kernel/ || line ~ /\[k\]/) kernel += share;
      else other += share;
    }
    END {
      printf "our code (context, header, signature, copies, retry): %5.1f%%\n", ours;
      printf "generated serialisers:                               %5.1f%%\n", generated;
      printf "SOAP runtime (libgsoapssl++):                        %5.1f%%\n", runtime;
      printf "kernel (sockets, connect/close per call):            %5.1f%%\n", kernel;
      printf "libc, libstdc++, libcrypto and the rest:              %5.1f%%\n", other;
    }'
else
  echo "(perf is not available here: no profile)"
fi
exec 3>&-
wait "$server_pid" 2>/dev/null || true
server_pid=""
