// The desktop bench's clock-true recorder and its known stimulus, on the
// PulseAudio API (PipeWire serves it too through pipewire-pulse).
//
// A recording's byte offsets are not time: a server may hand the monitor's
// data over late, in bursts, or after a pause. So each small chunk is
// stamped with CLOCK_MONOTONIC as it arrives, less what the server says is
// still between the source and us (the stream's latency); the stamp is the
// moment the chunk's last sample left the sink. Key presses stamped with
// the same clock can then be set against the sound.
//
//   monitor_clock record SOURCE RAW INDEX
//       records SOURCE (mono s16le, 48 kHz) into RAW until SIGTERM or SIGINT;
//       INDEX gets "FRAMES SECONDS" a line: the frames recorded so far and
//       the monotonic time at which the last of them was rendered.
//   monitor_clock click SINK COUNT GAP_MS
//       plays COUNT 5 ms clicks GAP_MS apart on SINK, in a stream kept fed
//       with silence, and prints the monotonic time each click starts
//       playing by the server's own account (now + latency - click).
#include <pulse/error.h>
#include <pulse/simple.h>

#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int RATE = 48000;
constexpr int CHUNK = RATE / 400;  // 2.5 ms: the stamps' grain

volatile std::sig_atomic_t stopping = 0;
void on_signal(int) { stopping = 1; }

double now_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

pa_simple* open_stream(pa_stream_direction_t dir, const char* device, int latencyFrames) {
    pa_sample_spec format{PA_SAMPLE_S16LE, RATE, 1};
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);  // (uint32_t)-1: the server's choice
    uint32_t bytes = static_cast<uint32_t>(latencyFrames * 2);
    if (dir == PA_STREAM_RECORD) attr.fragsize = bytes;
    else attr.tlength = bytes, attr.minreq = static_cast<uint32_t>(CHUNK * 2);
    int error = 0;
    pa_simple* s = pa_simple_new(nullptr, "skyrend-bench", dir, device, "bench", &format, nullptr, &attr, &error);
    if (!s) std::fprintf(stderr, "skyrend: monitor_clock cannot open %s: %s\n", device, pa_strerror(error));
    return s;
}

int record(const char* source, const char* rawPath, const char* indexPath) {
    FILE* raw = std::fopen(rawPath, "wb");
    FILE* index = std::fopen(indexPath, "w");
    if (!raw || !index) {
        std::fprintf(stderr, "skyrend: monitor_clock cannot write %s or %s\n", rawPath, indexPath);
        return 1;
    }
    pa_simple* s = open_stream(PA_STREAM_RECORD, source, CHUNK);
    if (!s) return 1;
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    int16_t buf[CHUNK];
    long long frames = 0;
    int error = 0;
    while (!stopping) {
        if (pa_simple_read(s, buf, sizeof buf, &error) < 0) break;
        double arrived = now_s();
        pa_usec_t latency = pa_simple_get_latency(s, &error);
        frames += CHUNK;
        std::fwrite(buf, sizeof buf, 1, raw);
        std::fprintf(index, "%lld %.6f\n", frames, arrived - static_cast<double>(latency) * 1e-6);
    }
    pa_simple_free(s);
    std::fclose(raw);
    std::fclose(index);
    return 0;
}

int click(const char* sink, int count, int gapMs) {
    pa_simple* s = open_stream(PA_STREAM_PLAYBACK, sink, CHUNK * 4);
    if (!s) return 1;
    std::vector<int16_t> quiet(CHUNK, 0), loud(CHUNK * 2);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / RATE));
    int error = 0;
    auto write = [&](const std::vector<int16_t>& b) {
        return pa_simple_write(s, b.data(), b.size() * 2, &error) >= 0;
    };
    int chunksPerGap = gapMs * RATE / 1000 / CHUNK;
    // Two seconds of silence first: the sink settles on the latency it was asked for.
    for (int i = 0; i < 800; ++i) write(quiet);
    for (int n = 0; n < count; ++n) {
        if (!write(loud)) break;
        double written = now_s();
        pa_usec_t latency = pa_simple_get_latency(s, &error);
        double clickLength = static_cast<double>(loud.size()) / RATE;
        std::printf("%.6f\n", written + static_cast<double>(latency) * 1e-6 - clickLength);
        std::fflush(stdout);
        for (int i = 0; i < chunksPerGap; ++i) write(quiet);
    }
    pa_simple_drain(s, &error);
    pa_simple_free(s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "record") == 0) return record(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "click") == 0)
        return click(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "skyrend: usage: monitor_clock record SOURCE RAW INDEX | click SINK COUNT GAP_MS\n");
    return 2;
}
