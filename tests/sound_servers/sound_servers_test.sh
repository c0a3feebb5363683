#!/usr/bin/env bash
# The headless clock against real sound servers, each started here from Debian's packages with
# a null sink whose monitor is recorded; ALSA's "default" reaches the server through a private
# ALSA configuration. For each server:
#   a) a quarter chime arrives with exactly the samples `chimora-render --chime quarter` makes;
#   b) a clock started before the server is heard at its first signal after the server appears;
#   c) with the server restarted between two signals, the second is heard and the clock's lines
#      say that the sound was lost and came back.
# Everything runs in a private folder (runtime, configuration, state) and is stopped at the end.
#
# Usage: sound_servers_test.sh CHIMORA CHIMORA_RENDER PIPEWIRE_ALSA_DIR [SERVER...]
#   SERVER is pulseaudio or pipewire (default both); PIPEWIRE_ALSA_DIR holds the unpacked
#   pipewire-alsa package (its ALSA plugins), unused for PulseAudio alone.
set -euo pipefail
chimora=$1
renderer=$2
# Absolute: the clock runs in a folder of its own, and ALSA loads the plugin from there.
pipewire_alsa=$(realpath -m "$3")
shift 3
servers=("$@")
[ ${#servers[@]} -gt 0 ] || servers=(pulseaudio pipewire)
here=$(cd "$(dirname "$0")" && pwd)
bytes_per_second=176400
# A signal line may say how late its sound starts on a busy machine, never "(no sound)".
late='( \(late [0-9]+ ms\))?'

work=$(mktemp -d /tmp/chimora-sound-servers.XXXXXX)
server_pids=()
capture_pid=
clock_pid=
bus_pid=
stop_all() {
  local pids=($clock_pid $capture_pid "${server_pids[@]}" $bus_pid)
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  clock_pid= capture_pid= server_pids=() bus_pid=
}
trap 'stop_all; [ -n "${KEEP_SOUND_SERVER_FILES:-}" ] || rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($server, $scenario): $*" >&2
  for file in "$dir"/clock-*.out "$dir"/clock-*.err; do
    [ -s "$file" ] && { echo "--- $file"; cat "$file"; } >&2
  done
  exit 1
}

# Waits up to $3 seconds for a line of file $1 matching the extended regex $2.
wait_for_line() {
  local deadline=$((SECONDS + $3))
  until grep -qE "$2" "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "no line matching '$2' within $3 s"
    sleep 0.1
  done
}

# Waits up to 10 s for the command to succeed.
wait_until() {
  local tries=0
  until "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "timed out waiting for: $*"
    sleep 0.05
  done
}

# --- PulseAudio -------------------------------------------------------------------------------
setup_pulseaudio() {
  # Sink first, protocol last: once the socket answers, the sink exists. Without norewinds the
  # null sink rewinds data its monitor already delivered.
  cat >"$dir/null.pa" <<'EOF'
load-module module-null-sink sink_name=testsink format=s16le rate=44100 channels=2 norewinds=1
set-default-sink testsink
load-module module-native-protocol-unix auth-anonymous=1
EOF
  cat >"$dir/asound.conf" <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF
  # A clock started before the server must not start one of its own.
  echo "autospawn = no" >"$dir/client.conf"
  export PULSE_CLIENTCONFIG=$dir/client.conf
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
}

start_pulseaudio() {
  pulseaudio -n -F "$dir/null.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --realtime=yes --high-priority=yes --log-target="file:$dir/server.log" &
  server_pids=($!)
  wait_until sh -c 'pactl list short sinks | grep -q testsink'
}

start_pulseaudio_capture() {
  parec -d testsink.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=20 \
    >"$1" &
  capture_pid=$!
  wait_until sh -c 'pactl list short source-outputs | grep -q .'
}

# --- PipeWire ---------------------------------------------------------------------------------
setup_pipewire() {
  local plugins=$pipewire_alsa/usr/lib/x86_64-linux-gnu/alsa-lib
  [ -f "$plugins/libasound_module_pcm_pipewire.so" ] || fail "no PipeWire ALSA plugin in $plugins"
  # The graph runs at the clock's rate, so nothing is resampled; the monitor carries the
  # samples before the sink's volume.
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/50-test-sink.conf" <<'EOF'
context.properties = { default.clock.rate = 44100  default.clock.allowed-rates = [ 44100 ] }
context.objects = [ { factory = adapter args = {
    factory.name = support.null-audio-sink  node.name = "testsink"  media.class = "Audio/Sink"
    audio.position = [ FL FR ]  monitor.channel-volumes = false  object.linger = true } } ]
EOF
  cat >"$dir/asound.conf" <<EOF
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
pcm.!default { type pipewire }
ctl.!default { type pipewire }
EOF
  # WirePlumber, which links the clock's stream to the sink, wants a session bus.
  dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork --nopidfile 2>/dev/null &
  bus_pid=$!
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  wait_until test -S "$XDG_RUNTIME_DIR/bus"
}

start_pipewire() {
  pipewire >"$dir/server.log" 2>&1 &
  server_pids=($!)
  wait_until test -S "$XDG_RUNTIME_DIR/pipewire-0"
  wireplumber >>"$dir/server.log" 2>&1 &
  server_pids+=($!)
  wait_until sh -c "pw-metadata 0 default.audio.sink | grep -q '\"name\":\"testsink\"'"
}

start_pipewire_capture() {
  pw-record --target testsink -P '{ stream.capture.sink = true }' --rate 44100 --channels 2 \
    --format s16 --latency 200ms - >"$1" &
  capture_pid=$!
  wait_until sh -c "pw-link -l | grep -A1 '^testsink:monitor_FR' | grep -q 'pw-record:input_FR'"
}

# --- Both ------------------------------------------------------------------------------------
stop_server() {
  # Both PipeWire processes go together: a WirePlumber left alone never links the clock again.
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${server_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  server_pids=()
}

stop_capture() {
  kill "$capture_pid" 2>/dev/null || true
  wait "$capture_pid" 2>/dev/null || true
  capture_pid=
}

# Starts the headless clock at time $2 in folder $dir/clock-$1.
start_clock() {
  mkdir -p "$dir/clock-$1"
  "$chimora" --headless --dir "$dir/clock-$1" --at "$2" >"$dir/clock-$1.out" 2>"$dir/clock-$1.err" &
  clock_pid=$!
}

stop_clock() {
  kill -TERM "$clock_pid"
  local status=0
  wait "$clock_pid" || status=$?
  clock_pid=
  [ $status -eq 0 ] || fail "the clock ended with exit status $status"
}

# Seconds of sound in a rendered chime, plus the time the server needs to pass it on.
chime_seconds() { echo $(($(stat -c %s "$work/$1.raw") / bytes_per_second + 2)); }

# Both servers pass every sample on unchanged, and the chime is first checked as one stretch.
# On a machine busy with other work the stream loses sound now and then (PipeWire's graph drops
# whole cycles, which two recorders of one sink miss alike; a late render thread underruns), so
# a recording with gaps is checked piece by piece: nothing changed, nothing out of order, at
# least half of the chime there. Each check says which it was.
expect_chime() {
  python3 "$here/chime_in_capture.py" "$work/$1.raw" "$2" && return
  echo "$server, $scenario: the recording has gaps; checking it piece by piece"
  python3 "$here/chime_in_capture.py" --pieces "$work/$1.raw" "$2" ||
    fail "the $1 chime was not heard as rendered"
}

expect_no_line() {
  if grep -qE "$2" "$1"; then fail "unexpected line matching '$2'"; fi
}

for chime in quarter hour; do "$renderer" --chime "$chime" -o - >"$work/$chime.raw"; done

for server in "${servers[@]}"; do
  started=$SECONDS
  dir=$work/$server
  mkdir -p "$dir/run" "$dir/config" "$dir/state" "$dir/home"
  chmod 700 "$dir/run"
  export XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state HOME=$dir/home
  bus_pid=
  "setup_$server"
  export ALSA_CONFIG_PATH=$dir/asound.conf

  scenario="a: quarter chime"
  "start_$server"
  "start_${server}_capture" "$dir/a.raw"
  start_clock a 10:14:57
  wait_for_line "$dir/clock-a.out" "^10:15:00 quarter$late\$" 10
  sleep "$(chime_seconds quarter)"
  stop_capture
  stop_clock
  expect_no_line "$dir/clock-a.out" 'sound lost'
  expect_chime quarter "$dir/a.raw"
  stop_server

  scenario="b: clock before the server"
  start_clock b 10:14:50
  wait_for_line "$dir/clock-b.out" '^10:14:5[0-9] sound lost: ' 5
  sleep 2
  "start_$server"
  "start_${server}_capture" "$dir/b.raw"
  wait_for_line "$dir/clock-b.out" '^10:14:5[0-9] sound back$' 12
  wait_for_line "$dir/clock-b.out" '^10:15:00 quarter' 12
  grep -qE "^10:15:00 quarter$late\$" "$dir/clock-b.out" || fail "the quarter chime was not heard"
  sleep "$(chime_seconds quarter)"
  stop_capture
  stop_clock
  expect_chime quarter "$dir/b.raw"

  scenario="c: server restarted between two signals"
  # The melody plays on channel 7, so the hour signal's channels start as fresh as the renderer's.
  mkdir -p "$dir/clock-c/jihomml"
  printf '7t150o4l8c x\r\n' >"$dir/clock-c/jihomml/10a.mml"
  start_clock c 10:59:27
  wait_for_line "$dir/clock-c.out" "^10:59:30 melody 10a.mml$late\$" 10
  sleep 3
  stop_server
  wait_for_line "$dir/clock-c.out" '^10:59:3[0-9] sound lost: ' 5
  sleep 1
  "start_$server"
  "start_${server}_capture" "$dir/c.raw"
  wait_for_line "$dir/clock-c.out" '^10:59:[345][0-9] sound back$' 12
  wait_for_line "$dir/clock-c.out" '^10:59:57 hour' 25
  grep -qE "^10:59:57 hour$late\$" "$dir/clock-c.out" || fail "the hour signal was not heard"
  sleep "$(chime_seconds hour)"
  stop_capture
  stop_clock
  expect_chime hour "$dir/c.raw"
  stop_server
  stop_all
  echo "$server: a, b and c passed in $((SECONDS - started)) s"
  sed 's/^/  /' "$dir/clock-c.out"
done
