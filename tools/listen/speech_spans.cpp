#include "speech_spans.h"

#include <fstream>

std::vector<SpeechCall> speech_calls(const std::string& trace) {
    std::vector<SpeechCall> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(" speech_");
        if (at == std::string::npos) continue;
        bool stop = line.compare(at, std::string::npos, " speech_stop") == 0;
        if (!stop && line.compare(at, 14, " speech_speak ") != 0) continue;
        std::string text = stop ? "" : line.substr(at + 14);
        bool status = text.rfind("\"Ships killed:", 0) == 0 || text.rfind("\"Your health:", 0) == 0 ||
                      text.find(" ships landed\"") != std::string::npos;
        out.push_back({std::stod(line.substr(0, at)) / 1000.0, status});
    }
    return out;
}

// The stem is sounding in 10 ms steps (over -60 dBFS); the pauses between
// words and phrases (up to 300 ms, as long as the duck holds and a little
// more) do not end an utterance, a call of the speech service does: what
// follows it is another text. So a window inside one utterance never
// catches the silence before the voice starts or after it ends, nor a stop.
std::vector<Utterance> utterances(const std::vector<float>& speech, int rate, const std::vector<SpeechCall>& calls) {
    constexpr double STEP_S = 0.010, GAP_S = 0.300;
    const size_t step = static_cast<size_t>(rate * STEP_S);
    std::vector<Utterance> out;
    size_t next = 0;      // the first call not yet passed
    bool status = false;  // what the last call asked for
    bool split = false;   // a call since the last sounding step
    for (size_t f = 0; step > 0 && f + step <= speech.size(); f += step) {
        double sum = 0;
        for (size_t i = f; i < f + step; ++i) sum += static_cast<double>(speech[i]) * speech[i];
        double at = static_cast<double>(f) / rate;
        for (; next < calls.size() && calls[next].at_s < at + STEP_S; ++next, split = true) status = calls[next].status;
        if (sum / static_cast<double>(step) < 1e-6) continue;
        if (!out.empty() && !split && at - out.back().to_s <= GAP_S + 1e-9) out.back().to_s = at + STEP_S;
        else out.push_back({at, at + STEP_S, status});
        split = false;
    }
    return out;
}

const Utterance* holding(const std::vector<Utterance>& heard, double from_s, double to_s, size_t& cursor) {
    while (cursor < heard.size() && heard[cursor].to_s < to_s) ++cursor;
    if (cursor == heard.size() || heard[cursor].from_s > from_s) return nullptr;
    return &heard[cursor];
}
