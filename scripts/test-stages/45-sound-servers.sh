#!/usr/bin/env bash
# The Linux program against real sound servers, PulseAudio and PipeWire, each started headless
# by the test with a null sink (tests/sound_servers/sound_servers_test.sh: the quarter chime
# exact, a clock started before its server, a server restarted between two signals); then the
# user service unit's ordering after the sound servers, checked by systemd-analyze.
set -euo pipefail
scripts/ensure-packages cmake ninja-build g++ pkg-config libasound2-dev libcli11-dev libsndfile1-dev \
  qt6-base-dev python3 pulseaudio pulseaudio-utils libasound2-plugins pipewire pipewire-bin \
  wireplumber dbus systemd
cmake --preset native >/dev/null
cmake --build --preset native --target chimora chimora-render -j "$(nproc)"

# PipeWire's ALSA plugin is unpacked, never installed: on Debian 12 pipewire-alsa conflicts
# with pulseaudio and makes PipeWire the ALSA default of the whole machine.
pipewire_alsa=build/native/pipewire-alsa
if [ ! -f "$pipewire_alsa/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pipewire.so" ]; then
  rm -rf "$pipewire_alsa" "$pipewire_alsa.deb"
  mkdir -p "$pipewire_alsa.deb"
  # apt fetches as its own user, which needs to write there.
  chmod 777 "$pipewire_alsa.deb"
  (cd "$pipewire_alsa.deb" && apt-get download -qq pipewire-alsa)
  dpkg -x "$pipewire_alsa.deb"/pipewire-alsa_*.deb "$pipewire_alsa"
fi
bash tests/sound_servers/sound_servers_test.sh build/native/app/linux/chimora \
  build/native/tools/chimora-render "$pipewire_alsa"

# The unit orders itself after every sound server a session may have, pulls none in (a Wants=
# or Requires= of a unit that does not exist fails where there is none) and verifies clean.
unit=$(mktemp -d)
trap 'rm -rf "$unit"' EXIT
sed "s|@CHIMORA_INSTALLED_PROGRAM@|$PWD/build/native/app/linux/chimora|" \
  packaging/linux/chimora.service.in >"$unit/chimora.service"
for server in pipewire.service pipewire-pulse.service wireplumber.service pulseaudio.service; do
  grep -q "^After=.*$server" "$unit/chimora.service" || { echo "chimora.service: not After= $server"; exit 1; }
done
if grep -qE '^(Wants|Requires|Requisite|BindsTo)=' "$unit/chimora.service"; then
  echo "chimora.service: pulls in other units"
  exit 1
fi
mkdir -m 700 "$unit/run"
XDG_RUNTIME_DIR=$unit/run systemd-analyze --user verify --man=no "$unit/chimora.service"
echo "chimora.service: ordered after the sound servers, verified"
