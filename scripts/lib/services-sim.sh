# shellcheck shell=bash
# Starting the services simulator (sourced, not run): every server on a port the system chooses,
# so that a run beside the tests, another simulator or anything else holding the simulator's
# usual ports still reaches its own. Every name it defines starts with sim_ (functions) or SIM_
# (variables).

# sim_app_folder DIST APP_DIR: a program folder with the shipped texts and settings of DIST,
# English picked by hand, so that what a test reads does not follow the machine's locale.
sim_app_folder() {
  mkdir -p "$2"
  cp -r "$1/Langs" "$1/Settings.ini" "$1/Language.ini" "$2/"
  printf '[Language]\nAppLanguageName=English\nPickedByHand=1\n' >"$2/SysConfig.ini"
}

# sim_start SIMULATOR READY_FILE LOG [SIMULATOR OPTION...]: starts SIMULATOR in the background
# with its output in LOG and waits until it has written READY_FILE (the name=port lines of its
# servers: geo, china, global, services, download). Its process id is then in $SIM_PID. Returns
# non-zero, after printing LOG to the standard error, when it ended or did not come up within
# 30 seconds (it is stopped then).
sim_start() {
  local simulator="$1" ready="$2" log="$3"
  shift 3
  sim_stop
  rm -f "$ready"
  SIM_READY="$ready"
  "$simulator" --geo-port 0 --china-port 0 --global-port 0 --services-port 0 --download-port 0 \
    --ready-file "$ready" "$@" >"$log" 2>&1 &
  SIM_PID=$!
  local _
  for _ in $(seq 600); do
    [ -s "$ready" ] && return 0
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "The services simulator did not start:" >&2
  cat "$log" >&2
  sim_stop
  return 1
}

# sim_port NAME: the port of the simulator's server NAME (geo, china, global, services,
# download), from the ready file of the simulator started last.
sim_port() {
  sed -n "s/^$1=//p" "$SIM_READY"
}

# sim_running: true while the simulator started last has not ended.
sim_running() {
  [ -n "${SIM_PID:-}" ] && kill -0 "$SIM_PID" 2>/dev/null
}

# sim_stop: ends the simulator started last, if one runs, and waits for it.
sim_stop() {
  if [ -n "${SIM_PID:-}" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
  fi
}
