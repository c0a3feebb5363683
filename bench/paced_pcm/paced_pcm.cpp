// An ALSA playback device that plays exactly 44,100 frames a second from the moment it starts,
// as an ideal sound card would, and writes to a log file the system time (CLOCK_REALTIME) at
// which each onset is played: the first non-zero frame after a tenth of a second of silence.
// Its delay report is exact (the frames written and not yet played), so a client that trusts
// snd_pcm_delay can start a sound on a given frame. For measuring only; loaded by ALSA through
//   pcm_type.chimora_paced { lib "/path/libasound_module_pcm_chimora_paced.so" }
//   pcm.!default { type chimora_paced  log "/path/onsets.log" }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned RATE = 44100;
// 4,410 frames, a tenth of a second at RATE: the run of silent frames that must come before a
// non-zero frame for it to count as an onset.
constexpr std::uint64_t SILENCE_BEFORE_ONSET = RATE / 10;

// The state of one open PCM, reached from each callback through io.private_data and deleted by
// closeDevice.
struct PacedDevice {
    snd_pcm_ioplug_t io{};
    int timer = -1;
    std::FILE* log = nullptr;
    bool running = false;
    timespec startedMonotonic{};
    // Converts monotonic time to system time, so logOnset can turn a frame's monotonic play time
    // into the CLOCK_REALTIME it writes.
    double realMinusMonotonic = 0; // seconds, taken at start
    std::uint64_t written = 0;     // frames since prepare
    // Starts full, so the first non-zero frame the device receives counts as an onset. It carries
    // across transfer calls and is not reset by prepare.
    std::uint64_t silentRun = SILENCE_BEFORE_ONSET;
    // Frame numbers of onsets written before start. Their play times depend on the start instant,
    // so start logs them once that instant is known.
    std::vector<std::uint64_t> onsetsBeforeStart;
};

double seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double now(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return seconds(time);
}

// Frames the ideal card has played since start, at exactly RATE per second, truncated. For
// example, 0.5 s after start gives 22,050. While stopped it gives 0.
std::uint64_t framesPlayed(const PacedDevice& device) {
    if (!device.running) return 0;
    const double elapsed = now(CLOCK_MONOTONIC) - seconds(device.startedMonotonic);
    return static_cast<std::uint64_t>(elapsed * RATE);
}

// Play time = start + offset + frame / RATE. For example, frame 88,200 logs two seconds after
// start. The flush keeps the log complete even if the process ends abruptly.
void logOnset(PacedDevice& device, std::uint64_t frame) {
    const double played = seconds(device.startedMonotonic) + device.realMinusMonotonic +
                          static_cast<double>(frame) / RATE;
    std::fprintf(device.log, "onset %.6f\n", played);
    std::fflush(device.log);
}

PacedDevice& deviceOf(snd_pcm_ioplug_t* io) { return *static_cast<PacedDevice*>(io->private_data); }

// Fixes the clock every played frame is counted from. The timer only paces polls; the frame count
// comes from the clock, not from timer expirations.
int start(snd_pcm_ioplug_t* io) {
    PacedDevice& device = deviceOf(io);
    clock_gettime(CLOCK_MONOTONIC, &device.startedMonotonic);
    device.realMinusMonotonic = now(CLOCK_REALTIME) - seconds(device.startedMonotonic);
    device.running = true;
    for (std::uint64_t frame : device.onsetsBeforeStart) logOnset(device, frame);
    device.onsetsBeforeStart.clear();
    // Wakes a poll every millisecond while running.
    const itimerspec every{{0, 1'000'000}, {0, 1'000'000}};
    timerfd_settime(device.timer, 0, &every, nullptr);
    return 0;
}

int stop(snd_pcm_ioplug_t* io) {
    PacedDevice& device = deviceOf(io);
    device.running = false;
    const itimerspec never{};
    timerfd_settime(device.timer, 0, &never, nullptr);
    return 0;
}

// Stopping first clears running, so framesPlayed returns 0 and a written count of 0 starts from an
// empty queue.
int prepare(snd_pcm_ioplug_t* io) {
    PacedDevice& device = deviceOf(io);
    stop(io);
    device.written = 0;
    return 0;
}

// Position within the ring buffer. For example, with a buffer of 4,096 frames and 5,000 frames
// played it returns 904. Once more frames are played than written, it returns -EPIPE, which ALSA
// treats as an underrun.
snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
    PacedDevice& device = deviceOf(io);
    const std::uint64_t played = framesPlayed(device);
    if (played > device.written) return -EPIPE; // ran dry
    return static_cast<snd_pcm_sframes_t>(played % io->buffer_size);
}

snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    PacedDevice& device = deviceOf(io);
    // first and step are in bits, hence the division by 8. Frames are read as interleaved left,
    // right S16 pairs from the first area.
    const auto* samples = reinterpret_cast<const std::int16_t*>(
        static_cast<const char*>(areas[0].addr) + (areas[0].first + areas[0].step * offset) / 8);
    for (snd_pcm_uframes_t frame = 0; frame < size; ++frame) {
        const bool silent = samples[2 * frame] == 0 && samples[2 * frame + 1] == 0;
        if (!silent && device.silentRun >= SILENCE_BEFORE_ONSET) {
            if (device.running) {
                // The frame number counts from the last prepare: written frames before this call
                // plus the offset within it.
                logOnset(device, device.written + frame);
            } else {
                device.onsetsBeforeStart.push_back(device.written + frame);
            }
        }
        // Any sound resets the run, so a new onset needs another full tenth of a second of
        // silence.
        device.silentRun = silent ? device.silentRun + 1 : 0;
    }
    device.written += size;
    return static_cast<snd_pcm_sframes_t>(size);
}

int pollRevents(snd_pcm_ioplug_t* io, struct pollfd*, unsigned, unsigned short* revents) {
    PacedDevice& device = deviceOf(io);
    std::uint64_t expirations;
    // Draining the timer's expiration count clears the fd's readiness until the next millisecond
    // tick; the value itself is unused.
    [[maybe_unused]] const ssize_t got = read(device.timer, &expirations, sizeof expirations);
    const std::uint64_t played = framesPlayed(device);
    const std::uint64_t queued = device.written > played ? device.written - played : 0;
    *revents = io->buffer_size - queued >= io->period_size ? POLLOUT : 0;
    return 0;
}

// Also called when snd_pcm_ioplug_create fails, to release the log, the timer and the state.
int closeDevice(snd_pcm_ioplug_t* io) {
    PacedDevice* device = &deviceOf(io);
    if (device->log != nullptr) std::fclose(device->log);
    close(device->timer);
    delete device;
    return 0;
}

// Built once; callbacks not set here stay null.
const snd_pcm_ioplug_callback_t CALLBACKS = [] {
    snd_pcm_ioplug_callback_t callbacks{};
    callbacks.start = start;
    callbacks.stop = stop;
    callbacks.pointer = pointer;
    callbacks.transfer = transfer;
    callbacks.close = closeDevice;
    callbacks.prepare = prepare;
    callbacks.poll_revents = pollRevents;
    return callbacks;
}();

} // namespace

// Reads an optional `log` path, which defaults to /dev/null and is opened for appending. Rejects
// capture streams. Uses the timer fd as the poll descriptor and limits the hardware to interleaved
// S16_LE stereo at RATE with 2 to 64 periods.
extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(chimora_paced) {
    (void)root;
    const char* logPath = "/dev/null";
    snd_config_iterator_t i;
    snd_config_iterator_t next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(entry, &id) < 0) continue;
        if (std::strcmp(id, "log") == 0) snd_config_get_string(entry, &logPath);
    }
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
    auto* device = new PacedDevice;
    device->log = std::fopen(logPath, "a");
    device->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    device->io.version = SND_PCM_IOPLUG_VERSION;
    device->io.name = "CHIMORA paced test device";
    device->io.callback = &CALLBACKS;
    device->io.private_data = device;
    device->io.poll_fd = device->timer;
    device->io.poll_events = POLLIN;
    device->io.mmap_rw = 0;
    int result = snd_pcm_ioplug_create(&device->io, name, stream, mode);
    if (result < 0) {
        closeDevice(&device->io);
        return result;
    }
    const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned format[] = {SND_PCM_FORMAT_S16_LE};
    snd_pcm_ioplug_set_param_list(&device->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    snd_pcm_ioplug_set_param_list(&device->io, SND_PCM_IOPLUG_HW_FORMAT, 1, format);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_CHANNELS, 2, 2);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_RATE, RATE, RATE);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    *pcmp = device->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(chimora_paced);
