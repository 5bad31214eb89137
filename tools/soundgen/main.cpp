// soundgen OUTDIR [--report]: synthesises every sound and music file the game
// plays into OUTDIR (one lower-case spelling of each path; the game's
// resolver matches names without regard to case). --report prints length,
// peak and RMS of every file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/ship_kinds.h"
#include "sounds.h"
#include "wav_writer.h"

namespace {

// Peak: the peak in dBFS. Rms: the RMS in dBFS. Pitched: the K-weighted
// loudness in LUFS, averaged over the ship pitch table's playback rates, so
// that every engine at every pitch sounds about as loud and only its height
// changes how loud it is.
enum class Level { Peak, Rms, Pitched };

struct Entry {
    std::string path;
    std::function<Sound()> make;
    Level how;
    double db;
    bool loop = false;       // played looped: turned to start at rest, not faded
    double ceiling = -1.3;   // Rms and Pitched: the soft limiter's ceiling, dBFS
};

// Music, ship engines and shots are set by their loudness, which is closer
// to how loud they sound than the peak; a soft limiter then keeps their
// peaks under a ceiling. Being memoryless it cannot open a seam in a loop.
// Shots and engines get low ceilings: a full-volume shot lands on a dozen
// engines in the endless phase, and together they must not reach full scale.
//
// The engines are the game: a player finds a ship only by its engine, so
// the game's music sits under them. At the game's music volume (20) the
// music plays 14 dB down; mastered at -20 dBFS RMS it leaves an engine at
// volume 50 (-6 dB) several dB over it, and a far one (volume 10-24) still
// has bands of its own that the music does not cover.
constexpr double MUSIC_RMS_DB = -20.0;
// The endless phase's music plays ever faster (from its own 35000 Hz up by
// 2000 Hz every 5 kills), so ever louder, over the fullest field: it is
// mastered 2.9 dB under the others (the tracks stay within 3 dB of each other).
constexpr double ENDLESS_MUSIC_RMS_DB = MUSIC_RMS_DB - 2.9;
// The first game music plays under a normal game's few engines.
constexpr double FIRST_GAME_MUSIC_RMS_DB = MUSIC_RMS_DB - 2.5;
// An engine must be the loudest continuous layer where the player acts.
constexpr double SHIP_LOOP_LUFS = -24.0;
constexpr double LIMIT_KNEE_DB = 4.0;   // the limiter is linear up to 4 dB under its ceiling
constexpr double SHOT_CEILING = -6.0, SHIP_LOOP_CEILING = -9.0;
// The shot is the player's own and always at full volume: it stays under
// the explosions it causes and the engines it is aimed at.
constexpr double SHOT_RMS_DB = -35.5;
constexpr double EXPLOSION_RMS_DB = -15.0, EXPLOSION_CEILING = -7.0;

// Menu and story cues sit well above the music, which the game plays at
// volume 10 to 20 (-20 to -14 dB); the ambience is a quiet bed under the
// ships. The sounds of a game are mastered as a field: in the endless phase
// a dozen of them sound at once, so they peak well under full scale.
std::vector<Entry> cue_entries() {
    return {
        {"sounds/misc/logo1.wav", make_logo1, Level::Peak, -1.5},
        {"sounds/misc/logo2.wav", make_logo2, Level::Peak, -1.5},
        {"sounds/misc/speakertest.wav", make_speaker_test, Level::Peak, -3.0},
        {"sounds/misc/m_unavailable.wav", make_unavailable, Level::Peak, -4.0},
        {"sounds/misc/radaron.wav", make_radar_on, Level::Peak, -6.0},
        {"sounds/misc/radaroff.wav", make_radar_off, Level::Peak, -6.0},
        {"sounds/misc/radar.wav", make_radar_beep, Level::Peak, -8.0},
        {"sounds/misc/m_open.wav", make_menu_open, Level::Peak, -6.0},
        {"sounds/misc/m_click.wav", make_menu_click, Level::Peak, -8.0},
        {"sounds/misc/m_select.wav", make_menu_select, Level::Peak, -5.0},
        {"sounds/misc/s_open.wav", make_story_open, Level::Peak, -6.0},
        {"sounds/misc/s_continue.wav", make_story_continue, Level::Peak, -9.0},
        {"sounds/misc/s_close.wav", make_story_close, Level::Peak, -6.0},
        {"sounds/amb/ambience.wav", make_ambience, Level::Peak, -32.0, true},
        {"sounds/laser/laserpowerup.wav", make_power_up, Level::Peak, -16.0},
        {"sounds/ships/4/cloak.wav", [] { return make_cloak(false); }, Level::Peak, -8.0},
        {"sounds/ships/4/uncloak.wav", [] { return make_cloak(true); }, Level::Peak, -8.0},
        {"sounds/ships/5/laser.wav", make_enemy_laser, Level::Peak, -6.0},
        {"sounds/ships/5/laserhit.wav", make_laser_hit, Level::Peak, -5.0},
    };
}

std::vector<Entry> table() {
    std::vector<Entry> t = cue_entries();
    // Lasers rise in loudness as well as in weight: level 1 is 8 dB under level 5.
    for (int l = 1; l <= 5; ++l)
        t.push_back({"sounds/laser/laser" + std::to_string(l) + ".wav", [l] { return make_laser(l); }, Level::Rms,
                     SHOT_RMS_DB + 2.0 * l, false, SHOT_CEILING});
    for (int ty = 1; ty <= 5; ++ty) {
        const std::string dir = "sounds/ships/" + std::to_string(ty) + "/";
        t.push_back({dir + "loop.wav", [ty] { return make_ship_loop(ty); }, Level::Pitched, SHIP_LOOP_LUFS, true,
                     SHIP_LOOP_CEILING});
        t.push_back({dir + "land.wav", [ty] { return make_ship_land(ty); }, Level::Peak, -9.0});
        // A kill's explosion starts with the shot that caused it and plays at
        // the ship's volume (often 25, -12 dB): set by its loudness, it stands
        // over a full-volume shot even from afar.
        t.push_back({dir + "destroy.wav", [ty] { return make_ship_destroy(ty); }, Level::Rms, EXPLOSION_RMS_DB, false,
                     EXPLOSION_CEILING});
        t.push_back({dir + "hit.wav", [ty] { return make_ship_hit(ty); }, Level::Peak, -1.5});
    }
    for (const char* m : {"menu", "s2", "s1", "s5", "s6", "s3", "s4", "gameover", "game1", "game"}) {
        const std::string name = m;
        double db = name == "game" ? ENDLESS_MUSIC_RMS_DB : name == "game1" ? FIRST_GAME_MUSIC_RMS_DB : MUSIC_RMS_DB;
        t.push_back({std::string("sounds/music/") + m + ".wav", [m] { return make_music(m); }, Level::Rms, db, true});
    }
    return t;
}

double to_db(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; }

// The gain that brings `b` to the entry's level (dm maths only: the bytes
// must not depend on the machine's libm).
double gain_to_level(const Buf& b, const Entry& e) {
    if (e.how == Level::Rms) return db_gain(e.db) / rms_of(b);
    double sum = 0.0;
    for (int r : SHIP_PITCH_RATES) sum += k_loudness(b, r);
    return db_gain(e.db - sum / SHIP_PITCH_RATES.size());
}

// A loop is turned to start where it rests; a one-shot gets a 1 ms fade in
// and 5 ms out, so neither a start nor an end is a step.
void set_edges(Sound& s, const Entry& e) {
    if (e.loop) rotate_to_rest(s.data, s.channels, secs(0.05, s.rate));
    else fade_frames(s.data, s.channels, secs(0.001, s.rate), secs(0.005, s.rate));
}

void set_level(Sound& s, const Entry& e) {
    if (e.how == Level::Peak) {
        scale_to_peak(s.data, e.db);
    } else {
        // Two rounds: the limiter lowers the level a little, the second round makes it up.
        for (int round = 0; round < 2; ++round) {
            scale(s.data, gain_to_level(s.data, e));
            soft_limit(s.data, db_gain(e.ceiling - LIMIT_KNEE_DB), db_gain(e.ceiling));
        }
    }
    set_edges(s, e);
}

// Two workers: each file is independent, and every file's bytes depend only
// on its own maker, so the order of work changes nothing.
void make_all(const std::vector<Entry>& t, std::vector<Sound>& made, std::vector<double>& seconds) {
    made.assign(t.size(), Sound{});
    seconds.assign(t.size(), 0.0);   // time taken, for the report only
    auto work = [&](size_t first) {
        for (size_t i = first; i < t.size(); i += 2) {
            const auto start = std::chrono::steady_clock::now();
            made[i] = t[i].make();
            set_level(made[i], t[i]);
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
}

void report_line(const Entry& e, const Sound& s, double took) {
    std::printf("%-34s %5d Hz %d ch %7.3f s  peak %6.2f dBFS  rms %6.2f dBFS  (%.2f s to make)\n", e.path.c_str(),
                s.rate, s.channels, double(s.data.size()) / s.channels / s.rate, to_db(peak_of(s.data)),
                to_db(rms_of(s.data)), took);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR [--report]\n");
        return 2;
    }
    const std::string out = argv[1];
    const bool report = argc > 2 && std::strcmp(argv[2], "--report") == 0;
    const std::vector<Entry> t = table();
    std::vector<Sound> made;
    std::vector<double> seconds;
    make_all(t, made, seconds);
    int failures = 0;
    size_t bytes = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!write_wav(out + "/" + t[i].path, made[i])) {
            std::fprintf(stderr, "soundgen: cannot write %s/%s\n", out.c_str(), t[i].path.c_str());
            ++failures;
        }
        bytes += 44 + made[i].data.size() * 2;
        if (report) report_line(t[i], made[i], seconds[i]);
    }
    std::printf("soundgen: %zu files, %.1f MB in %s\n", t.size(), bytes / 1e6, out.c_str());
    return failures ? 1 : 0;
}
