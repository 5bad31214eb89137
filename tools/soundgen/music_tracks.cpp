// The game's music. Each track has its own mood; tempo, key, mode and
// instruments carry it, and three or more sections with their own chords
// and their own players keep a loop from wearing thin over a long game:
//   menu      calm: slow major sevenths, soft pad and bells, no drums
//   s2        help, neutral: gentle dorian, plucks and a light pulse
//   s1        summary, neutral: reflective strings and bells
//   s5        intro and chapter 1, tense: an E pedal under shifting chords, timpani
//   s6        later chapters, tense: C minor with a Neapolitan chord, driving
//   s3        the joke, light: bouncy F major, claps and a playful lead
//   s4        overrun, dark: slow B-flat minor drones and a tolling bell
//   gameover  sad: slow D minor strings and a lonely flute
//   game1     in game, driving: A minor, four on the floor, a square lead
//   game      the endless phase, driving: E minor, faster, at 35000 Hz
// The sections differ in who plays, enough to be heard as sections: most
// tracks have a sparser part (pad and bass, light percussion), a breakdown
// without the bass (and but for s3's claps without drums) over the pad lifted
// an octave, and a fuller part with the hats and the arpeggio or bells an
// octave up. A breakdown goes where its chords need no bass note to be told
// apart: a section of slash chords keeps its bass.
#include <cstring>

#include "game/asset_paths.h"
#include "music.h"
#include "sounds.h"

namespace {

const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};

std::vector<Track> calm_tracks() {
    return {
        {"menu", MUSIC_RATE, 72.0, 60, MAJOR,
         {{"Cmaj7 Am7 Fmaj7 Gsus4 Cmaj7 Em7 Fmaj7 G", "pb"},
          {"Am7 Em7 Bbmaj7 Fmaj7/A", "pba+l"},
          {"Dm7 Fm6 Cmaj7/G G7", "pal"}},
         {Inst::PadSoft, "x---------------", 0.20, 0},
         {Inst::BassSine, "1-------2-------", 0.16, 0},
         {Inst::Bell, "0...2...3...2...", 0.16, 1},
         {Inst::LeadSine, "x-------x---x---", 0.2, 1},
         {},
         0.35},
        {"s2", MUSIC_RATE, 90.0, 50, DORIAN,
         {{"Dm7 Em7 Fmaj7 G Dm7/C Em7 F6 Am7", "pb0"},
          {"Gm7 C7 Fmaj7 Bb", "p+a"},
          {"Gm7/F Am7 Bbmaj7 Csus4", "pba+012"}},
         {Inst::PadWarm, "x---------------", 0.14, 0},
         {Inst::BassSine, "1-----1-----3---", 0.17, 0},
         {Inst::Pluck, "0.1.2.1.0.1.2.3.", 0.16, 1},
         {},
         {{Drum::Kick, "x.......x.......", 0.24}, {Drum::Shaker, "..o...o...o...o.", 0.2},
          {Drum::HatClosed, "x.o.x.o.x.o.x.o.", 0.1}},
         0.25},
        {"s1", MUSIC_RATE, 80.0, 57, MINOR,
         {{"Am Fmaj7 C G Am Fmaj7 Dm7 E7", "pb"},
          {"F G Em7 Am7", "p+l"},
          {"Dm7 G7 Cmaj7 Esus4", "pba+l0"}},
         {Inst::Strings, "x---------------", 0.13, 0},
         {Inst::BassSine, "1-------1---3---", 0.21, 0},
         {Inst::Bell, "0...2...1...3...", 0.10, 1},
         {Inst::LeadSine, "x-------x-------", 0.12, 1},
         {{Drum::Shaker, "..x...x...x...x.", 0.2}},
         0.3},
        {"gameover", MUSIC_RATE, 66.0, 50, MINOR,
         {{"Dm Bbmaj7 Gm7 A7", "p+l"},
          {"F C/E Dm/C G/B", "pba"},
          {"Gm Bb/F Asus4 A", "pbal0"}},
         {Inst::Strings, "x---------------", 0.13, 0},
         {Inst::BassSine, "1-------2-------", 0.17, 0},
         {Inst::Bell, "0.......2.......", 0.12, 1},
         {Inst::LeadSine, "x-----x-x-------", 0.2, 1},
         {{Drum::Shaker, "..x...x...x...x.", 0.2}},
         0.4},
    };
}

std::vector<Track> story_tracks() {
    return {
        {"s5", MUSIC_RATE, 100.0, 52, MINOR,
         {{"Em F/E Em C/E Em F/E Am/E B7", "pb0"},
          {"C D Bm Em/G", "pbal012"},
          {"Am7 F#m7b5 Bsus4 B7", "p+l"}},
         {Inst::Strings, "x---------------", 0.12, 0},
         {Inst::BassSaw, "1.11.11.1.11.11.", 0.20, 0},
         {Inst::Pluck, "2.2.3.3.2.2.1.1.", 0.10, 1},
         {Inst::Strings, "x-------x-------", 0.10, 1},
         {{Drum::Tom, "x.......x.......", 0.5}, {Drum::HatClosed, "....o.......o...", 0.18},
          {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.1}},
         0.3},
        {"s6", MUSIC_RATE, 112.0, 60, MINOR,
         {{"Cm Ab Db G Cm Ab Fm G7", "pba0"},
          {"Eb Bb/D Cm Abmaj7", "p+l"},
          {"Fm7 Db Ddim Gsus4", "pba+l0123"}},
         {Inst::PadWarm, "x---------------", 0.13, 0},
         {Inst::BassSaw, "1.1.1.1.1.1.1.o.", 0.20, 0},
         {Inst::Pluck, "0120012001200120", 0.09, 1},
         {Inst::LeadSquare, "x---x---x-------", 0.11, 1},
         {{Drum::Kick, "x.....x...x.....", 0.40}, {Drum::Snare, "....x.......x...", 0.35},
          {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.14}, {Drum::HatOpen, "..o...o...o...o.", 0.1}},
         0.2},
        {"s3", MUSIC_RATE, 128.0, 65, MAJOR,
         {{"F Bb C F F Dm Gm7 C7", "pba0"},
          {"Bb C Am Dm Gm7 C7 Fmaj7 D7", "p+l1"},
          {"Gm Bbm6 F/C C7", "pba+l012"}},
         {Inst::PadSoft, "x---------------", 0.14, 0},
         {Inst::BassSine, "1...3...1...3...", 0.2, 0},
         {Inst::Pluck, "..0...1...2...1.", 0.15, 1},
         {Inst::LeadSquare, "x.x.x-..x.x.x-..", 0.12, 1},
         {{Drum::Kick, "x.......x.......", 0.28}, {Drum::Clap, "....x.......x...", 0.3},
          {Drum::HatClosed, "x.o.x.o.x.o.x.o.", 0.14}},
         0.15},
        {"s4", MUSIC_RATE, 60.0, 58, MINOR,
         {{"Bbm B/Bb Bbm7 Gbmaj7", "p+a"},
          {"Ebm Ebm/Db Cb6 Fsus4", "pb0"},
          {"Gb Db/F Ebm7 F7", "pba01"}},
         {Inst::PadWarm, "x---------------", 0.2, 0},
         {Inst::BassSaw, "1---------------", 0.17, 0},
         {Inst::Bell, "0.......2.......", 0.14, 1},
         {},
         {{Drum::Kick, "x..o............", 0.40}, {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.2}},
         0.45},
    };
}

std::vector<Track> game_tracks() {
    return {
        {"game1", MUSIC_RATE, 132.0, 57, MINOR,
         {{"Am F C G Am F Dm E", "pbl0"},
          {"F G Em Am Dm G C E7", "p+al"},
          {"Am7 Dm7 G7 Cmaj7 Fmaj7 Bm7b5 Esus4 E", "pba+l0123"}},
         {Inst::PadWarm, "x---------------", 0.08, 0},
         {Inst::BassSaw, "1.o.1.o.1.o.1.o.", 0.16, 0},
         {Inst::Pluck, "0121012101210121", 0.10, 1},
         {Inst::LeadSquare, "x..x..x.x-..x.x.", 0.11, 1},
         {{Drum::Kick, "x...x...x...x...", 0.36}, {Drum::Snare, "....x.......x...", 0.35},
          {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.12}, {Drum::HatOpen, "..o...o...o...o.", 0.10}},
         0.15},
        {"game", asset::ENDLESS_MUSIC_RATE, 140.0, 64, MINOR,
         {{"Em C G D Em C Am B", "pbl0"},
          {"C D Bm Em Am D G B7", "p+al"},
          {"Em7 A7 F#m7 Gmaj7 Cm6 F#m7b5 Bsus4 B", "pba+l012"}},
         {Inst::PadWarm, "x-------x-------", 0.07, 1},
         {Inst::BassSaw, "1.11o.1.1.11o.1.", 0.16, 0},
         {Inst::Pluck, "0.1.2.1.0.1.2.3.", 0.10, 1},
         {Inst::LeadSquare, "x.x.x...x.x.x-..", 0.11, 1},
         {{Drum::Kick, "x...x...x...x...", 0.36}, {Drum::Snare, "....x.......x..o", 0.35},
          {Drum::HatClosed, "xxxxxxxxxxxxxxxx", 0.09}},
         0.15},
    };
}

}  // namespace

Sound make_music(const char* name) {
    for (auto list : {calm_tracks, story_tracks, game_tracks})
        for (const Track& t : list()) {
            if (std::strcmp(t.name, name) != 0) continue;
            Sound s;
            s.rate = t.rate;
            s.channels = 2;
            s.data = render_track(t);
            return s;
        }
    return {};
}
