// The speech engines that the platforms choose from. Each one speaks UTF-8
// plain text, queued, and stops at once; none ever blocks the game thread on
// its library (each keeps every library call on a worker thread of its own).
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech.h"

namespace speech {

// How a speak hands over to the embedded engine's worker.
enum class Handover {
    Async,           // return at once: the real game
    UntilSynthesised // return once the text is in the mixer's stream (or the
                     // stream is full): virtual time stays deterministic
};

// espeak-ng inside the process, its PCM written into `sink`. Only one exists
// at a time (the library keeps global state). Returns nullptr and sets `why`
// when it cannot start.
std::unique_ptr<plat::SpeechEngine> make_espeak_engine(plat::PcmSink& sink, std::string* why = nullptr,
                                                       Handover handover = Handover::Async);

// The voices espeak-ng offers ("name  language" each); empty when it cannot
// start or an engine holds the library.
std::vector<std::string> espeak_voices();

// The speech-dispatcher daemon's voices, in the form of espeak_voices (and
// a variant where its module gives one): the names its engine accepts. Empty
// when no daemon runs (one is never started); empty with `why` when it did
// not answer the connection within `answer` or the list within `list`.
std::vector<std::string> speechd_voices(std::chrono::milliseconds answer, std::chrono::milliseconds list,
                                        std::string& why);

// What a daemon engine knows of its daemon.
enum class DaemonState {
    Connecting,  // asked, no answer yet
    Ready,       // it answered and has a real voice
    Failed,      // none, or a useless one (see `why`); never asked again
    Lost         // it answered, then went away: asked again every few seconds
};

// The desktop's speech-dispatcher, whose daemon plays the speech itself and
// tells `sink` when speech begins and ends. A daemon is never spawned.
class DaemonEngine : public plat::SpeechEngine {
public:
    virtual DaemonState state(std::string* why = nullptr) = 0;
    // Waits at most `limit` for the connection to be decided.
    virtual DaemonState wait(std::chrono::milliseconds limit, std::string* why = nullptr) = 0;
    // Texts handed over but never said because the daemon went away, oldest
    // first; a stop drops them.
    virtual std::deque<std::string> take_unsaid() = 0;
};

// How long a daemon that went away is left before it is asked again.
constexpr std::chrono::milliseconds DAEMON_RETRY{2000};

// Starts connecting on the engine's worker and returns at once. A daemon that
// answered and later goes away is asked again every `retry` on that worker;
// when it answers, the texts it never said are given to it first, unless a
// stop or a newer text came meanwhile. With `insist` (the player chose the
// daemon), one that does not run at start is Lost and asked again likewise.
std::unique_ptr<DaemonEngine> open_speechd_engine(plat::PcmSink& sink,
                                                  std::chrono::milliseconds retry = DAEMON_RETRY,
                                                  bool insist = false);
// Connects, waiting at most `limit`: nullptr (and `why`) unless the daemon
// answered in time with a real voice.
std::unique_ptr<plat::SpeechEngine> make_speechd_engine(
    plat::PcmSink& sink, std::string* why = nullptr,
    std::chrono::milliseconds limit = std::chrono::milliseconds(1500));

// The desktop's choice: the daemon when it answers within `decide`, else the
// built-in voice at once, handing over to the daemon when it answers later,
// back to the built-in voice when the daemon goes away, and to the daemon
// again when it comes back (asked every `retry`). Either part may be
// missing; nullptr (and `why`) when neither can speak. With `insist` (the
// player chose the daemon) a daemon not there at start is asked for too.
std::unique_ptr<plat::SpeechEngine> make_desktop_engine(
    plat::PcmSink& sink, std::string* why = nullptr,
    std::chrono::milliseconds decide = std::chrono::milliseconds(200),
    std::chrono::milliseconds retry = DAEMON_RETRY, bool insist = false);

}  // namespace speech
