// The whole program on the headless platform, driven by key scripts: the
// logos and Space, the main menu's choices and their timings, the built-in
// menu when the menu file is missing, and several games in one run.
#include <algorithm>
#include <string>
#include <vector>

#include "game/story_texts.h"
#include "support/game_test.h"
#include "runtime/random.h"

using gt::DataTree;
using gt::Event;

namespace {

const char* MAIN_MENU = "Main menu\nStart game\nSpeaker test\nCheck for downloadable content\nHelp\nExit\n";
// Both logos cut short: the menu is open from about 350 ms on.
const char* SKIP_LOGOS = "100 tap Space\n300 tap Space\n";

// Down four times and Return: the fifth item, quit.
std::string quitAt(uint32_t t) { return gt::taps({"Down", "Down", "Down", "Down", "Return"}, t); }

class MainMenu : public ::testing::Test {
protected:
    void SetUp() override {
        data.write("Menu/main.mnu", MAIN_MENU);
        for (const char* name : {"sounds/misc/logo1.wav", "sounds/misc/logo2.wav",
                                 "sounds/misc/speakertest.wav", "sounds/misc/m_unavailable.wav",
                                 "sounds/music/menu.wav", "sounds/music/s1.wav", "sounds/misc/m_open.wav",
                                 "sounds/misc/m_click.wav", "sounds/misc/m_select.wav"})
            data.writeWav(name);
        gt::freshRun(data.path());
    }

    int runProgram(const std::string& keys) {
        gt::useKeys(keys);
        return skyrendMain();
    }

    static std::vector<uint32_t> loadsOf(const std::string& path) {
        std::vector<uint32_t> out;
        for (const Event& e : gt::events())
            if (e.name == "sound_load" && e.fields.substr(e.fields.find(' ') + 1) == path)
                out.push_back(e.t);
        return out;
    }

    static uint32_t firstTime(const std::string& name, const std::string& fields) {
        for (const Event& e : gt::events())
            if (e.name == name && e.fields == fields) return e.t;
        ADD_FAILURE() << "no " << name << " " << fields;
        return 0;
    }

    DataTree data;
};

struct LogoCase {
    const char* name;
    std::string keys;         // before the quit
    uint32_t logo1Min, logo1Max;  // how long logo 1 lasted
    uint32_t logo2Min, logo2Max;  // how long logo 2 lasted
};

TEST_F(MainMenu, LogosEndAtTheirLimitsOrWhenSpaceIsReleased) {
    const std::vector<LogoCase> cases = {
        {"no key: both play to their limits", "", 11377, 11380, 9376, 9379},
        {"Space held from the start, released in logo 1", "0 down Space\n5000 up Space\n", 4990,
         5002, 9376, 9379},
        {"Space held through logo 1, released in logo 2", "0 down Space\n15000 up Space\n", 11377,
         11380, 15000 - 11380, 15000 - 11376},
    };
    for (const LogoCase& c : cases) {
        SCOPED_TRACE(c.name);
        gt::freshRun(data.path());
        ASSERT_EQ(runProgram(c.keys + quitAt(30000)), 0);
        int logo1 = gt::loadedHandle("logo1.wav");
        int logo2 = gt::loadedHandle("logo2.wav");
        ASSERT_GT(logo1, 0);
        ASSERT_GT(logo2, 0);
        uint32_t start1 = firstTime("sound_play", std::to_string(logo1) + " once");
        uint32_t end1 = firstTime("sound_free", std::to_string(logo1));
        uint32_t start2 = firstTime("sound_play", std::to_string(logo2) + " once");
        uint32_t end2 = firstTime("sound_free", std::to_string(logo2));
        EXPECT_GE(end1 - start1, c.logo1Min);
        EXPECT_LE(end1 - start1, c.logo1Max);
        EXPECT_EQ(start2, end1);
        EXPECT_GE(end2 - start2, c.logo2Min);
        EXPECT_LE(end2 - start2, c.logo2Max);
        // The menu follows the second logo at once.
        EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").front(), end2);
    }
}

// A window the desktop left behind another is told first, before the
// logo; a window in front is never told about.
TEST_F(MainMenu, AWindowRefusedTheForegroundIsToldBeforeTheLogo) {
    const std::string notice =
        "The game window does not have the keyboard. Press Alt+Tab until you reach Skyrend, or click its window.";
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        gt::freshRun(data.path());
        headless::set_foreground_refused(refused);
        ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + quitAt(1000)), 0);
        std::vector<std::string> said = gt::spoken();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(std::count(said.begin(), said.end(), notice), refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(said.front(), notice);
        }
        // In the trace's order: told before the first logo is loaded.
        const std::vector<Event> ev = gt::events();
        auto toldAt = std::find_if(ev.begin(), ev.end(), [&](const Event& e) {
            return e.name == "speech_speak" && e.fields == "\"" + notice + "\"";
        });
        auto logoAt = std::find_if(ev.begin(), ev.end(), [](const Event& e) {
            return e.name == "sound_load" && trace::endsWith(e.fields, "logo1.wav");
        });
        ASSERT_NE(logoAt, ev.end());
        if (refused) {
            EXPECT_LT(toldAt - ev.begin(), logoAt - ev.begin());
        }
    }
}

// With no voice at all (no screen reader, no system voice) one cue tells
// the player so at the start; a game that can speak never plays it.
TEST_F(MainMenu, NoVoiceAtAllPlaysOneCueAtTheStart) {
    for (bool voiceless : {true, false}) {
        SCOPED_TRACE(voiceless ? "voiceless" : "speaking");
        gt::freshRun(data.path());
        headless::set_voiceless(voiceless);
        ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + quitAt(1000)), 0);
        const std::vector<uint32_t> loads = loadsOf("Sounds/misc/M_Unavailable.wav");
        ASSERT_EQ(loads.size(), voiceless ? 1u : 0u);
        if (!voiceless) continue;
        int cue = gt::loadedHandle("Sounds/misc/M_Unavailable.wav");
        EXPECT_EQ(firstTime("sound_play", std::to_string(cue) + " once"), loads.front());
        // Before the first logo: the player hears it before anything else.
        const std::vector<Event> ev = gt::events();
        auto at = [&](const char* tail) {
            return std::find_if(ev.begin(), ev.end(), [&](const Event& e) {
                       return e.name == "sound_load" && trace::endsWith(e.fields, tail);
                   }) - ev.begin();
        };
        EXPECT_LT(at("M_Unavailable.wav"), at("logo1.wav"));
    }
}

TEST_F(MainMenu, SpeakerTestLastsExactly1380Ms) {
    ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + gt::taps({"Down", "Return"}, 1000) + quitAt(6000)), 0);
    int cue = gt::loadedHandle("Sounds/misc/Speakertest.wav");
    ASSERT_GT(cue, 0);
    uint32_t played = firstTime("sound_play", std::to_string(cue) + " once");
    uint32_t freed = firstTime("sound_free", std::to_string(cue));
    EXPECT_EQ(freed - played, 1380u);
    EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").size(), 2u);   // back in the menu, then quit
}

// Online: "Checking" at once, the cue 2000 to 7000 ms later with the answer,
// then one second before the menu comes back.
TEST_F(MainMenu, ContentCheckOnlineWaitsTwoToSevenSeconds) {
    std::vector<uint32_t> waits;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        gt::freshRun(data.path());
        random_seed(seed);
        ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + gt::taps({"Down", "Down", "Return"}, 1000) +
                             quitAt(12000)),
                  0);
        std::vector<Event> ev = gt::events();
        size_t checking = 0;
        while (checking < ev.size() &&
               !(ev[checking].name == "speech_speak" &&
                 ev[checking].fields == "\"Checking for downloadable content\""))
            checking++;
        ASSERT_LT(checking, ev.size());
        EXPECT_EQ(ev[checking - 1].name, "speech_stop");
        int cue = gt::loadedHandle("Sounds/misc/M_Unavailable.wav");
        uint32_t cueAt = firstTime("sound_play", std::to_string(cue) + " once");
        uint32_t wait = cueAt - ev[checking].t;
        EXPECT_GE(wait, 2000u);
        EXPECT_LE(wait, 7000u);
        waits.push_back(wait);
        EXPECT_EQ(firstTime("speech_speak",
                            "\"No downloadable content available to you. Go play some more!\""),
                  cueAt);
        EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").at(1) - cueAt, 1000u);
    }
    // The wait is drawn, not fixed.
    std::sort(waits.begin(), waits.end());
    EXPECT_NE(waits.front(), waits.back());
}

// F3 let go in the first and in the last pass of the online wait is heard
// at once, and the wait lasts as long as without it.
TEST_F(MainMenu, ContentCheckWaitTakesThePlayersKeysAndLastsAsLong) {
    const std::string menuKeys = std::string(SKIP_LOGOS) + gt::taps({"Down", "Down", "Return"}, 1000);
    auto runWith = [&](const std::string& keys) {
        gt::freshRun(data.path());
        random_seed(3);
        EXPECT_EQ(runProgram(menuKeys + keys + quitAt(12000)), 0);
        const int cue = gt::loadedHandle("Sounds/misc/M_Unavailable.wav");
        return std::make_pair(firstTime("speech_speak", "\"Checking for downloadable content\""),
                              firstTime("sound_play", std::to_string(cue) + " once"));
    };
    const auto [checking, cueAt] = runWith("");
    struct Case {
        const char* name;
        uint32_t down, up, said;
    };
    // Each pass is a snapshot (1 ms) and a sleep; the last one falls on the
    // wait's end, when the cue plays.
    const Case cases[] = {{"first pass", checking + 1, checking + 2, checking + 18},
                          {"last pass", cueAt - 17, cueAt, cueAt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [checkingNow, cueNow] = runWith(std::to_string(c.down) + " down F3\n" +
                                                   std::to_string(c.up) + " up F3\n");
        EXPECT_EQ(checkingNow, checking);
        EXPECT_EQ(cueNow, cueAt);
        EXPECT_EQ(gt::timesOf("speech_speak", "\"Speech rate"), std::vector<uint32_t>{c.said});
    }
}

TEST_F(MainMenu, ContentCheckOfflineSaysSoWithoutWaiting) {
    headless::set_offline(true);
    ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + gt::taps({"Down", "Down", "Return"}, 1000) +
                         quitAt(6000)),
              0);
    std::vector<std::string> said = gt::spoken();
    EXPECT_EQ(std::count(said.begin(), said.end(), "Checking for downloadable content"), 0);
    int cue = gt::loadedHandle("Sounds/misc/M_Unavailable.wav");
    uint32_t cueAt = firstTime("sound_play", std::to_string(cue) + " once");
    // The menu's own second after Return, then the cue at once.
    int select = gt::loadedHandle("Sounds/misc/M_Select.wav", 0);
    EXPECT_EQ(cueAt - firstTime("sound_play", std::to_string(select) + " once"), 1000u);
    EXPECT_EQ(firstTime("speech_speak", "\"Your connection is offline.\""), cueAt);
    // No stop first: the message queues behind whatever is still spoken.
    for (uint32_t stop : gt::timesOf("speech_stop"))
        EXPECT_FALSE(stop > cueAt - 1000 && stop <= cueAt) << stop;
    EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").at(1) - cueAt, 1000u);
}

TEST_F(MainMenu, HelpIsReadOverItsMusic) {
    ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) + gt::taps({"Down", "Down", "Down", "Return"}, 1000) +
                         "3000 down Escape\n3300 up Escape\n" + quitAt(6000)),
              0);
    EXPECT_EQ(loadsOf("sounds/music/S2.wav").size(), 1u);
    std::string help = HELP_TEXT;
    std::string firstChunk = help.substr(0, help.find('.') + 1);
    std::vector<std::string> said = gt::spoken();
    EXPECT_NE(std::find(said.begin(), said.end(), firstChunk), said.end());
}

TEST_F(MainMenu, AnItemPastTheFifthQuitsAsTheFifthDoes) {
    data.write("Menu/main.mnu", std::string(MAIN_MENU) + "Sixth\n");
    ASSERT_EQ(runProgram(std::string(SKIP_LOGOS) +
                         gt::taps({"Down", "Down", "Down", "Down", "Down", "Return"}, 1000) +
                         quitAt(5000)),   // only heard if the sixth item failed to quit
              0);
    EXPECT_EQ(gt::spoken().back(), "Sixth");
    EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").size(), 1u);
}

TEST_F(MainMenu, MissingMenuFileGivesTheBuiltInMenuAndOneLineOnStderr) {
    std::filesystem::remove(data.path() + "/Menu/main.mnu");
    testing::internal::CaptureStderr();
    // The speaker test and back, so the menu is entered twice.
    int code = runProgram(std::string(SKIP_LOGOS) + gt::taps({"Down", "Return"}, 1000) + quitAt(6000));
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0);
    std::vector<std::string> said = gt::spoken();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "Skyrend main menu. Press C to hear every game sound.");
    EXPECT_EQ(said[1], "Speaker test");
    EXPECT_EQ(std::count(said.begin(), said.end(), "Exit"), 1);
    EXPECT_EQ(loadsOf("Sounds/misc/M_Open.wav").size(), 2u);
    size_t at = err.find("main.mnu");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("main.mnu", at + 1), std::string::npos) << err;
}

// One game: Return starts it; Escape held skips the intro (its release
// belongs to the intro), a second Escape ends the game; PageUp in the summary
// raises the volume; two Returns read the summary through. The menu is open
// again 4600 ms after `t`.
std::string oneGame(uint32_t t) {
    auto at = [t](uint32_t dt, const char* what) { return std::to_string(t + dt) + " " + what + "\n"; };
    return at(0, "tap Return") + at(1500, "down Escape") + at(2300, "up Escape") +
           at(2500, "tap Escape") + at(3000, "down PageUp") + at(3200, "up PageUp") +
           at(3500, "tap Return") + at(4000, "tap Return");
}

TEST_F(MainMenu, SeveralGamesInOneRunEachBackToTheMenuAtVolumeTen) {
    std::string keys = SKIP_LOGOS;
    for (uint32_t g = 0; g < 3; g++) keys += oneGame(1000 + 6000 * g);
    ASSERT_EQ(runProgram(keys + quitAt(1000 + 6000 * 3)), 0);

    EXPECT_EQ(loadsOf("Sounds/music/game1.wav").size(), 3u);
    std::vector<std::string> said = gt::spoken();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& s) { return s.rfind("You died, killing ", 0) == 0; }),
              3);
    // The summary's reader raised the volume past the game's 20 ...
    int summaryMusic = gt::loadedHandle("sounds/music/s1.wav", 0);
    bool raised = false;
    for (const Event& e : gt::events())
        if (e.name == "sound_volume" && e.fields.rfind(std::to_string(summaryMusic) + " ", 0) == 0)
            raised |= std::stoi(e.fields.substr(e.fields.find(' ') + 1)) > 20;
    EXPECT_TRUE(raised);
    // ... and every menu after a game plays its music at 10 again.
    for (int n = 1; n <= 3; n++) {
        int music = gt::loadedHandle("sounds/music/Menu.wav", n);
        ASSERT_NE(music, -1);
        EXPECT_EQ(gt::timesOf("sound_volume", std::to_string(music) + " 10").size(), 1u) << n;
    }
    EXPECT_EQ(game.musicVolume, 10);
}

}  // namespace
