// The game's music. Each track has its own mood; tempo, key, mode and
// instruments carry it:
//   menu      calm: slow major sevenths, soft pad and bells, no drums
//   s2        help, neutral: gentle dorian, plucks and a light pulse
//   s1        summary, neutral: reflective strings and bells
//   s5        intro and chapter 1, tense: pulsing pedal bass, strings, timpani
//   s6        later chapters, tense: C minor with a Neapolitan chord, driving
//   s3        the joke, light: bouncy F major, claps and a playful lead
//   s4        overrun, dark: slow B-flat phrygian drones and a tolling bell
//   gameover  sad: slow D minor strings and a lonely flute
//   game1     in game, driving: A minor, four on the floor
//   game      the endless phase, driving: E minor, faster, at 35000 Hz
#include <cstring>

#include "music.h"
#include "sounds.h"

namespace {

const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> PHRYGIAN = {0, 1, 3, 5, 7, 8, 10};

std::vector<Track> tracks() {
    return {
        {"menu", MUSIC_RATE, 70.0, 12, 48,
         {{0, 4, 7, 11}, {-3, 4, 7, 12}, {-7, 0, 4, 9}, {-5, 2, 7, 11}}, MAJOR,
         {Inst::PadSoft, "x---------------", 0.22, 0},
         {Inst::BassSine, "1-------2-------", 0.45, -1},
         {Inst::Bell, "0...2...3...2...", 0.10, 1},
         {Inst::LeadSine, "x-------x---x---", 0.16, 1},
         {},
         0.35},
        {"s2", MUSIC_RATE, 90.0, 12, 50,
         {{0, 3, 7, 10}, {2, 5, 9, 12}, {3, 7, 10, 14}, {5, 9, 12, 17}}, DORIAN,
         {Inst::PadWarm, "x---------------", 0.16, 0},
         {Inst::BassSine, "1-----1-----3---", 0.45, -1},
         {Inst::Pluck, "0.1.2.1.0.1.2.3.", 0.12, 1},
         {},
         {{Drum::Kick, "x.......x.......", 0.35}, {Drum::Shaker, "..o...o...o...o.", 0.12}},
         0.25},
        {"s1", MUSIC_RATE, 80.0, 12, 45,
         {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}, MINOR,
         {Inst::Strings, "x---------------", 0.14, 0},
         {Inst::BassSine, "1-------1---3---", 0.45, -1},
         {Inst::Bell, "0...2...1...3...", 0.09, 1},
         {},
         {},
         0.3},
        {"s5", MUSIC_RATE, 100.0, 16, 40,
         {{0, 7, 12, 15}, {1, 5, 8, 13}, {0, 7, 12, 15}, {0, 2, 6, 9}}, MINOR,
         {Inst::Strings, "x---------------", 0.12, 1},
         {Inst::BassSaw, "1.11.11.1.11.11.", 0.35, 0},
         {Inst::Pluck, "2.2.3.3.2.2.1.1.", 0.09, 2},
         {Inst::Strings, "x-------x-------", 0.10, 2},
         {{Drum::Tom, "x.......x.......", 0.6}, {Drum::HatClosed, "....o.......o...", 0.15}},
         0.3},
        {"s6", MUSIC_RATE, 112.0, 16, 48,
         {{0, 3, 7}, {-4, 0, 3}, {1, 5, 8}, {-5, -1, 2}}, MINOR,
         {Inst::PadWarm, "x---------------", 0.14, 0},
         {Inst::BassSaw, "1.1.1.1.1.1.1.o.", 0.35, -1},
         {Inst::Pluck, "0120012001200120", 0.08, 1},
         {Inst::LeadSquare, "x---x---x-------", 0.10, 1},
         {{Drum::Kick, "x.....x...x.....", 0.6}, {Drum::Snare, "....x.......x...", 0.35},
          {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.12}},
         0.2},
        {"s3", MUSIC_RATE, 128.0, 20, 53,
         {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}}, MAJOR,
         {},
         {Inst::BassSine, "1...3...1...3...", 0.5, -1},
         {Inst::Pluck, "..0...1...2...1.", 0.14, 1},
         {Inst::LeadSquare, "x.x.x-..x.x.x-..", 0.12, 1},
         {{Drum::Kick, "x.......x.......", 0.5}, {Drum::Clap, "....x.......x...", 0.3},
          {Drum::HatClosed, "x.o.x.o.x.o.x.o.", 0.12}},
         0.15},
        {"s4", MUSIC_RATE, 60.0, 8, 34,
         {{0, 3, 7, 12}, {1, 5, 8, 13}, {0, 3, 7, 12}, {-4, 0, 3, 8}}, PHRYGIAN,
         {Inst::PadWarm, "x---------------", 0.2, 1},
         {Inst::BassSaw, "1---------------", 0.3, 0},
         {Inst::Bell, "0...............", 0.14, 1},
         {},
         {{Drum::Kick, "x..o............", 0.6}},
         0.45},
        {"gameover", MUSIC_RATE, 66.0, 12, 50,
         {{0, 3, 7}, {-4, 0, 3}, {5, 8, 12}, {7, 11, 14}}, MINOR,
         {Inst::Strings, "x---------------", 0.13, 0},
         {Inst::BassSine, "1-------2-------", 0.45, -1},
         {},
         {Inst::LeadSine, "x-----x-x-------", 0.2, 1},
         {},
         0.4},
        {"game1", MUSIC_RATE, 132.0, 24, 45,
         {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}, MINOR,
         {Inst::PadWarm, "x---------------", 0.08, 0},
         {Inst::BassSaw, "1.o.1.o.1.o.1.o.", 0.35, -1},
         {Inst::Pluck, "0121012101210121", 0.06, 1},
         {},
         {{Drum::Kick, "x...x...x...x...", 0.7}, {Drum::Snare, "....x.......x...", 0.35},
          {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.1}, {Drum::HatOpen, "..o...o...o...o.", 0.08}},
         0.15},
        {"game", 35000, 140.0, 24, 40,
         {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}}, MINOR,
         {Inst::PadWarm, "x-------x-------", 0.07, 1},
         {Inst::BassSaw, "1.11o.1.1.11o.1.", 0.35, -1},
         {Inst::Pluck, "0.1.2.1.0.1.2.3.", 0.06, 1},
         {},
         {{Drum::Kick, "x...x...x...x...", 0.7}, {Drum::Snare, "....x.......x..o", 0.35},
          {Drum::HatClosed, "xxxxxxxxxxxxxxxx", 0.07}},
         0.15},
    };
}

}  // namespace

Sound make_music(const char* name) {
    for (const Track& t : tracks()) {
        if (std::strcmp(t.name, name) != 0) continue;
        Sound s;
        s.rate = t.rate;
        s.data = render_track(t);
        return s;
    }
    return {};
}
