# Sourced: `xvfb_start [WIDTHxHEIGHT]` gives this shell a virtual display, 640x480x24 unless
# another size is named, unless it has one to use (KUMOYOMI_DISPLAY names one to reuse). The
# server ends with the shell.
xvfb_start() {
  if [ -n "${KUMOYOMI_DISPLAY:-}" ]; then export DISPLAY=$KUMOYOMI_DISPLAY; return; fi
  local n size=${1:-640x480}
  for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    if [ -e /tmp/.X11-unix/X$n ]; then
      export DISPLAY=:$n
      trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
      return
    fi
  done
  echo "no free display for Xvfb" >&2
  return 1
}
