// Which voice names an engine may be given. Speech libraries trust the names
// they get: espeak-ng copies a "+variant" into a fixed buffer and aborts the
// process on a long one, and a speech daemon's module dies the same way,
// silencing every client of the daemon. So a name reaches a library only when
// the library itself listed it.
#pragma once

#include <string>
#include <vector>

namespace speech {

// The names an engine listed: `voices` the spellings of its voices (names,
// languages, identifiers; any letter case), `variants` those of the variants
// that may follow a voice after a "+" (exact, as they name files).
struct VoiceNames {
    std::vector<std::string> voices;
    std::vector<std::string> variants;
};

// The name as the engine listed it when `wanted` is a listed voice (the whole
// name, in any letter case), or a listed voice followed by "+" and a listed
// variant; "" when it is neither.
std::string listed_spelling(const std::string& wanted, const VoiceNames& listed);

// A short, printable piece of a name for a message: never a control byte or
// a whole line of garbage on the player's terminal.
std::string voice_quote(const std::string& name);

}  // namespace speech
