// The audio menu on the headless platform: the menu file's line rules, the
// moves (no wrapping), the order within a pass, the volume keys at their
// limits, the opening and closing sequences, the built-in fallback and why it
// is used, and UTF-8 menu files.
#include <functional>
#include <string>
#include <vector>

#include "game/audio_menu.h"
#include "platform/headless/headless.h"
#include "runtime/paths.h"
#include "runtime/textfile.h"
#include "support/game_test.h"
#include "support/odd_files.h"

using gt::DataTree;
using gt::Event;

namespace {

class AudioMenu : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"sounds/misc/m_open.wav", "sounds/misc/m_click.wav",
                                 "sounds/misc/m_select.wav", "sounds/music/menu.wav"})
            data.writeWav(name);
        gt::freshRun(data.path());
        gt::servicesUp();
    }
    void TearDown() override { gt::servicesDown(); }

    int run(const std::string& menuFile, const std::string& keys) {
        data.write("Menu/test.mnu", menuFile);
        gt::useKeys(keys);
        return runMenu("test", "Menu");
    }


    DataTree data;
};

struct FormatCase {
    const char* name;
    std::string bytes;
    std::string title;
    std::vector<std::string> items;
};

TEST_F(AudioMenu, MenuFileLinesBecomeTitleAndItems) {
    const std::vector<FormatCase> cases = {
        {"five items, final line ending", "Main menu\nStart game\nSpeaker test\nCheck\nHelp\nExit\n",
         "Main menu", {"Start game", "Speaker test", "Check", "Help", "Exit"}},
        {"five items, no final line ending", "Main menu\r\nA\r\nB\r\nC\r\nD\r\nE", "Main menu",
         {"A", "B", "C", "D", "E"}},
        {"title only, with its line ending", "Title\n", "Title", {""}},
        {"title only, no line ending", "Title", "Title", {""}},
        {"empty file", "", "", {""}},
        {"trailing blank line adds an empty item", "T\nA\nB\n\n", "T", {"A", "B", ""}},
        {"CR, CR LF and LF CR", "T\r\nA\rB\n\rC", "T", {"A", "B", "", "C"}},
        {"blank item inside, leading blanks kept", "T\n  A\n\nB", "T", {"  A", "", "B"}},
        {"a zero byte ends a line", std::string("T\nA\0B\n", 6), "T", {"A", "B"}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        EXPECT_EQ(run(c.bytes, "100 tap Return\n"), 1);
        EXPECT_EQ(game.menuTitle, c.title);
        ASSERT_EQ(game.menuItemCount, static_cast<int>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); i++) EXPECT_EQ(game.menuItems[i + 1], c.items[i]);
        // The title is spoken once, even when empty; nothing else without a move.
        EXPECT_EQ(gt::spoken(), std::vector<std::string>{c.title});
    }
}

// The menu file is read once; every visit to the menu must leave no file
// open behind it, or a long session runs out of descriptors.
TEST_F(AudioMenu, MenuFileIsClosedOnceRead) {
    for (int visit = 0; visit < 3; visit++) {
        EXPECT_EQ(run("T\nA\nB\n", "100 tap Return\n"), 1);
        ASSERT_NE(game.menuFile, 0);
        EXPECT_EQ(file_close(game.menuFile), 0) << "the menu left its file open";
    }
}

struct MoveCase {
    const char* name;
    std::vector<std::string> keys;   // Return is tapped after these
    std::vector<std::string> spoken; // after the title
    int result;
};

TEST_F(AudioMenu, MovesStopAtBothEndsAndSpeakTheItem) {
    const std::vector<MoveCase> cases = {
        {"first item is not spoken until a move", {}, {}, 1},
        {"down twice", {"Down", "Down"}, {"B", "C"}, 3},
        {"down past the last item stays on it", {"Down", "Down", "Down", "Down"}, {"B", "C", "C", "C"}, 3},
        {"up on the first item stays on it", {"Up", "Up"}, {"A", "A"}, 1},
        {"down then up", {"Down", "Up"}, {"B", "A"}, 1},
        {"other keys do nothing", {"Escape", "Left", "Right", "Space", "R", "F12"}, {}, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        std::vector<std::string> keys = c.keys;
        keys.push_back("Return");
        EXPECT_EQ(run("Title\nA\nB\nC\n", gt::taps(keys)), c.result);
        std::vector<std::string> expected{"Title"};
        expected.insert(expected.end(), c.spoken.begin(), c.spoken.end());
        EXPECT_EQ(gt::spoken(), expected);
        // Every move clicks, even at an end.
        int click = gt::loadedHandle("M_Click.wav");
        size_t moves = 0;
        for (const std::string& k : c.keys) moves += (k == "Down" || k == "Up");
        EXPECT_EQ(gt::timesOf("sound_play", std::to_string(click) + " ").size(), moves);
    }
}

TEST_F(AudioMenu, TitleOnlyMenuClicksButSpeaksNothingOnMoves) {
    EXPECT_EQ(run("Only a title\n", gt::taps({"Down", "Up", "Return"})), 1);
    EXPECT_EQ(gt::spoken(), (std::vector<std::string>{"Only a title", "", ""}));
    int click = gt::loadedHandle("M_Click.wav");
    EXPECT_EQ(gt::timesOf("sound_play", std::to_string(click) + " ").size(), 2u);
}

// Down clicks before it speaks; Up speaks before it clicks.
TEST_F(AudioMenu, ClickComesBeforeSpeechOnDownAndAfterItOnUp) {
    run("T\nA\nB\n", gt::taps({"Down", "Up", "Return"}));
    std::string click = "sound_play " + std::to_string(gt::loadedHandle("M_Click.wav")) + " once";
    std::vector<std::string> seq;
    for (const Event& e : gt::events()) {
        std::string line = e.fields.empty() ? e.name : e.name + " " + e.fields;
        if (line == click || e.name == "speech_stop" || e.name == "speech_speak") seq.push_back(line);
    }
    EXPECT_EQ(seq, (std::vector<std::string>{"speech_speak \"T\"", click, "speech_stop",
                                             "speech_speak \"B\"", "speech_stop",
                                             "speech_speak \"A\"", click}));
}

TEST_F(AudioMenu, DownAndReturnReleasedInOnePassChooseTheNewItem) {
    EXPECT_EQ(run("T\nA\nB\nC\n", "100 tap Down\n100 tap Return\n"), 2);
    EXPECT_EQ(gt::spoken(), (std::vector<std::string>{"T", "B"}));
}

TEST_F(AudioMenu, UpAndReturnReleasedInOnePassChooseTheNewItem) {
    EXPECT_EQ(run("T\nA\nB\nC\n", "100 tap Down\n400 tap Up\n400 tap Return\n"), 1);
}

TEST_F(AudioMenu, ReturnChoosesOnReleaseNotOnPress) {
    EXPECT_EQ(run("T\nA\nB\n", "100 down Return\n2000 up Return\n"), 1);
    int select = gt::loadedHandle("M_Select.wav");
    std::vector<uint32_t> plays = gt::timesOf("sound_play", std::to_string(select) + " ");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_GE(plays[0], 2000u);
    EXPECT_LT(plays[0], 2000u + 17u);
}

struct VolumeCase {
    const char* name;
    int start;
    const char* key;
    int expected;             // musicVolume when the menu returns
    bool changes;             // any volume set after the opening
};

TEST_F(AudioMenu, VolumeKeysStopAtTheirLimits) {
    const std::vector<VolumeCase> cases = {
        {"PageUp from 99 stops at 100", 99, "PageUp", 100, true},
        {"PageUp at 100 sets nothing", 100, "PageUp", 100, false},
        {"PageDown from 1 stops at 0", 1, "PageDown", 0, true},
        {"PageDown at 0 sets nothing", 0, "PageDown", 0, false},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        game.musicVolume = c.start;
        run("T\nA\n", std::string("100 down ") + c.key + "\n800 up " + c.key + "\n900 tap Return\n");
        EXPECT_EQ(game.musicVolume, c.expected);
        std::string music = std::to_string(gt::loadedHandle("music/Menu.wav")) + " ";
        std::vector<uint32_t> sets = gt::timesOf("sound_volume", music);
        ASSERT_FALSE(sets.empty());   // the opening sets the music to musicVolume
        EXPECT_EQ(sets.size() - 1, c.changes ? 1u : 0u);
    }
}

// Held, a volume key steps once per pass; a pass is one snapshot and a 16 ms
// wait, with no window event in between.
TEST_F(AudioMenu, HeldPageUpRaisesTheVolumeOncePerPass) {
    game.musicVolume = 20;
    run("T\nA\n", "100 down PageUp\n300 up PageUp\n400 tap Return\n");
    std::string music = std::to_string(gt::loadedHandle("music/Menu.wav")) + " ";
    std::vector<Event> sets;
    for (const Event& e : gt::events())
        if (e.name == "sound_volume" && e.fields.rfind(music, 0) == 0) sets.push_back(e);
    ASSERT_GT(sets.size(), 5u);
    EXPECT_EQ(sets[0].fields, music + "20");
    for (size_t i = 1; i < sets.size(); i++) {
        EXPECT_EQ(sets[i].fields, music + std::to_string(20 + i));
        if (i > 1) {
            EXPECT_EQ(sets[i].t - sets[i - 1].t, 17u);
        }
    }
    EXPECT_EQ(game.musicVolume, 20 + static_cast<int>(sets.size()) - 1);
}

TEST_F(AudioMenu, KeepsTheFirstThousandItems) {
    std::string file = "Long menu\n";
    for (int i = 1; i <= 1500; i++) file += "item " + std::to_string(i) + "\n";
    EXPECT_EQ(run(file, "100 tap Return\n"), 1);
    EXPECT_EQ(game.menuItemCount, 1000);
    EXPECT_EQ(game.menuItems[1], "item 1");
    EXPECT_EQ(game.menuItems[1000], "item 1000");
}

TEST_F(AudioMenu, OpensInItsOrder) {
    game.musicVolume = 37;
    run("Title\nA\n", "100 tap Return\n");
    std::vector<std::string> opening;
    for (const Event& e : gt::events()) {
        if (e.name == "speech_speak") break;
        // Loads by their path; the rest by name (the stops are of handle 0 here).
        std::string path = e.fields.substr(e.fields.find(' ') + 1);
        opening.push_back(e.name == "sound_load" ? e.name + " " + path : e.name);
    }
    EXPECT_EQ(opening, (std::vector<std::string>{
                           "sound_load Sounds/misc/M_Open.wav", "sound_play",
                           "sound_load Sounds/Misc/M_Click.wav", "sound_load Sounds/misc/M_Select.wav",
                           "sound_stop", "sound_load sounds/music/Menu.wav", "sound_play",
                           "sound_volume", "sound_stop"}));
    int music = gt::loadedHandle("music/Menu.wav");
    EXPECT_EQ(gt::timesOf("sound_play", std::to_string(music) + " loop").size(), 1u);
    EXPECT_EQ(gt::timesOf("sound_volume", std::to_string(music) + " 37").size(), 1u);
}

TEST_F(AudioMenu, ReturnPlaysTheChoiceFreesTheMusicWaitsASecondThenFreesTheSounds) {
    run("T\nA\n", "100 tap Return\n");
    std::string open = std::to_string(gt::loadedHandle("M_Open.wav"));
    std::string click = std::to_string(gt::loadedHandle("M_Click.wav"));
    std::string select = std::to_string(gt::loadedHandle("M_Select.wav"));
    std::string music = std::to_string(gt::loadedHandle("music/Menu.wav"));
    std::vector<Event> closing;
    bool chosen = false;
    for (const Event& e : gt::events()) {
        if (e.name == "sound_play" && e.fields == select + " once") chosen = true;
        if (chosen) closing.push_back(e);
    }
    ASSERT_EQ(closing.size(), 5u);
    EXPECT_EQ(closing[1].name + " " + closing[1].fields, "sound_free " + music);
    EXPECT_EQ(closing[1].t, closing[0].t);
    EXPECT_EQ(closing[2].name + " " + closing[2].fields, "sound_free " + open);
    EXPECT_EQ(closing[3].name + " " + closing[3].fields, "sound_free " + click);
    EXPECT_EQ(closing[4].name + " " + closing[4].fields, "sound_free " + select);
    EXPECT_EQ(closing[2].t - closing[0].t, 1000u);
}

// The story reader leaves its music loaded and stopped; the menu lets it go
// before it loads its own into the same variable.
TEST_F(AudioMenu, ReleasesTheStoppedMusicItReplaces) {
    data.writeWav("sounds/music/s2.wav");
    int previous = sound_load(ANY_ID, "sounds/music/S2.wav");
    ASSERT_NE(previous, 0);
    game.screenMusic = previous;
    ASSERT_NE(sound_set_volume(previous, 50), 0);
    run("T\nA\n", "100 tap Return\n");
    EXPECT_EQ(sound_set_volume(previous, 50), 0);
}

TEST_F(AudioMenu, MissingFileGivesAnEmptyTitleAndOneEmptyItem) {
    gt::useKeys(gt::taps({"Down", "Return"}));
    EXPECT_EQ(runMenu("absent", "Menu"), 1);
    EXPECT_EQ(game.menuTitle, "");
    EXPECT_EQ(game.menuItemCount, 1);
    EXPECT_EQ(gt::spoken(), (std::vector<std::string>{"", ""}));
}

TEST_F(AudioMenu, MissingFileWithABuiltInMenuOffersIt) {
    const char* const items[] = {"One", "Two", "Three"};
    const BuiltInMenu fallback = {"Menu\\absent.mnu", "Built in", items, 3};
    gt::useKeys(gt::taps({"Down", "Down", "Return"}));
    EXPECT_EQ(runMenuOr("absent", "Menu", &fallback), 3);
    EXPECT_EQ(gt::spoken(), (std::vector<std::string>{"Built in", "Two", "Three"}));
}

TEST_F(AudioMenu, PresentFileWinsOverTheBuiltInMenu) {
    const char* const items[] = {"One"};
    const BuiltInMenu fallback = {"Menu\\test.mnu", "Built in", items, 1};
    data.write("Menu/test.mnu", "From the file\nX\nY\n");
    gt::useKeys(gt::taps({"Down", "Return"}));
    EXPECT_EQ(runMenuOr("test", "Menu", &fallback), 2);
    EXPECT_EQ(gt::spoken(), (std::vector<std::string>{"From the file", "Y"}));
}

// The hooks the main menu and the sound catalogue add: an extra key closes
// the menu with its own code, a chooser keeps the menu open until it declines
// an item. A menu without hooks does neither.
std::vector<int> chosenItems;
bool keepOpenUntilThree(int item) {
    chosenItems.push_back(item);
    return item != 3;
}

struct HookCase {
    const char* name;
    MenuHooks hooks;
    bool useHooks;
    std::vector<std::string> keys;
    int result;
    std::vector<int> chosen;   // the items the chooser was called with
};

TEST_F(AudioMenu, HooksAddAnExtraKeyAndAChooserAndNothingWithout) {
    const std::vector<HookCase> cases = {
        {"extra key closes with its code", {0x2E, nullptr}, true, {"Down", "0x2E"}, MENU_EXTRA_KEY, {}},
        {"no hooks: the key does nothing", {}, false, {"0x2E", "Down", "Return"}, 2, {}},
        {"chooser keeps the menu open until it declines", {0, keepOpenUntilThree}, true,
         {"Return", "Down", "Return", "Down", "Return"}, 3, {1, 2, 3}},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        chosenItems.clear();
        data.write("Menu/test.mnu", "T\nA\nB\nC\n");
        gt::useKeys(gt::taps(c.keys));
        EXPECT_EQ(runMenuOr("test", "Menu", nullptr, c.useHooks ? &c.hooks : nullptr), c.result);
        EXPECT_EQ(chosenItems, c.chosen);
        // Closed once, with the usual confirmation.
        int select = gt::loadedHandle("M_Select.wav");
        EXPECT_EQ(gt::timesOf("sound_play", std::to_string(select) + " ").size(), 1u);
        EXPECT_EQ(gt::timesOf("sound_free", std::to_string(select)).size(), 1u);
    }
}


// A menu with a built-in fallback (the main menu) is never left without its
// title and five choices: what the file lacks, or why it cannot be read, is
// said in one line naming the file, and the built-in menu speaks instead.
TEST_F(AudioMenu, AnUnusableFileGivesTheBuiltInMenuAndSaysWhy) {
    const char* const items[] = {"A", "B", "C", "D", "Exit"};
    const BuiltInMenu fallback = {"Menu\\test.mnu", "Built in", items, 5};
    const std::string menu = data.path() + "/Menu/test.mnu";
    const struct {
        const char* name;
        std::function<bool()> make;  // false: this system cannot make it
        const char* why;
    } cases[] = {
        {"empty", [&] { data.write("Menu/test.mnu", ""); return true; }, "is empty"},
        {"no title", [&] { data.write("Menu/test.mnu", "\n1\n2\n3\n4\n5\n"); return true; }, "has no title"},
        {"short", [&] { data.write("Menu/test.mnu", "T\n1\n2\n"); return true; }, "has 2 items, not 5"},
        {"an empty item", [&] { data.write("Menu/test.mnu", "T\n1\n\n3\n4\n5"); return true; }, "has an empty item 2"},
        {"a folder", [&] { return std::filesystem::create_directories(menu); }, "is a folder"},
        {"a FIFO", [&] { return support::make_fifo(menu); }, "is not a regular file"},
        {"a symlink loop", [&] { return support::make_symlink(menu, menu); }, "is a symlink loop"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(menu);
        forget_resolved_paths();
        if (!c.make()) continue;  // not on this system
        game.builtInMenusTold.clear();
        headless::clear_traced();
        gt::useKeys(gt::taps({"Return"}));
        testing::internal::CaptureStderr();
        runMenuOr("test", "Menu", &fallback);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("skyrend: menu file Menu\\test.mnu ") + c.why +
                           "; using the built-in menu\n") << c.name;
        ASSERT_FALSE(gt::spoken().empty()) << c.name;
        EXPECT_EQ(gt::spoken().front(), "Built in") << c.name;
    }
}

// A menu file written as UTF-8 is spoken as the characters it holds, in any
// script and in every form a file takes (with or without a byte-order mark,
// LF or CR LF); a Windows-1252 file is read as before. A Polish or Russian
// main menu is a whole menu, not replaced by the built-in one.
TEST_F(AudioMenu, Utf8MenuFilesAreSpokenInTheirOwnScript) {
    const std::string polish[] = {"Menu g\xC5\x82\xC3\xB3wne", "Rozpocznij gr\xC4\x99",
                                  "Test g\xC5\x82o\xC5\x9Bnik\xC3\xB3w", "Sprawd\xC5\xBA dodatki", "Pomoc",
                                  "Wyj\xC5\x9B" "cie"};
    const std::string russian[] = {"\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C",
                                   "\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA", "\xD0\x94\xD0\xBE\xD0\xBF\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F",
                                   "\xD0\xA1\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0", "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4"};
    const std::string german[] = {"Men\xC3\xBC", "Spiel", "Lautsprecher", "Inhalte", "Hilfe", "Schlie\xC3\x9F" "en"};
    const char* const builtIn[] = {"A", "B", "C", "D", "Exit"};
    const BuiltInMenu fallback = {"Menu\\test.mnu", "Built in", builtIn, 5};
    auto file = [](const std::string (&lines)[6], const char* mark, const char* end) {
        std::string out = mark;
        for (const std::string& line : lines) out += line + end;
        return out;
    };
    const struct {
        const char* name;
        std::string bytes;
        const std::string* lines;   // what is spoken: title, then items 1..5
    } cases[] = {
        {"Polish, UTF-8", file(polish, "", "\n"), polish},
        {"Polish, UTF-8 with a mark, CR LF", file(polish, "\xEF\xBB\xBF", "\r\n"), polish},
        {"Russian, UTF-8", file(russian, "", "\n"), russian},
        {"Russian, UTF-8 with a mark", file(russian, "\xEF\xBB\xBF", "\n"), russian},
        {"Russian, UTF-8, CR LF", file(russian, "", "\r\n"), russian},
        {"German, Windows-1252", "Men\xFC\nSpiel\nLautsprecher\nInhalte\nHilfe\nSchlie\xDF" "en\n", german},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.write("Menu/test.mnu", c.bytes);
        headless::clear_traced();
        // Down to the last item, each spoken, then Return on it.
        gt::useKeys(gt::taps({"Down", "Down", "Down", "Down", "Return"}));
        EXPECT_EQ(runMenuOr("test", "Menu", &fallback), 5);
        EXPECT_EQ(game.menuItems[1], c.lines[1]);
        const std::vector<std::string> heard = {c.lines[0], c.lines[2], c.lines[3], c.lines[4], c.lines[5]};
        EXPECT_EQ(gt::spoken(), heard);
    }
}
}  // namespace
