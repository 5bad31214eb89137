// Where the speech of a render really sounds: the speech service's calls read
// back from a skyrend-sim trace, and the speech stem cut into utterances, so
// the report weighs speech over the game only where there is speech.
#pragma once

#include <string>
#include <vector>

// One call of the speech service: a text asked for (a status report or not:
// the keys S, H and L) or a stop.
struct SpeechCall {
    double at_s;
    bool status;
};

// A stretch where the speech stem sounds, and whether what sounds is a
// status report.
struct Utterance {
    double from_s, to_s;
    bool status;
};

// The speech calls in the trace, in order (none when it cannot be read).
std::vector<SpeechCall> speech_calls(const std::string& trace);
// The utterances of a mono speech stem at `rate` Hz (see speech_spans.cpp).
std::vector<Utterance> utterances(const std::vector<float>& speech, int rate, const std::vector<SpeechCall>& calls);
// The utterance that holds all of [from_s, to_s), or null. Windows must be
// asked for in order of time; `cursor` keeps the place between calls.
const Utterance* holding(const std::vector<Utterance>& heard, double from_s, double to_s, size_t& cursor);
