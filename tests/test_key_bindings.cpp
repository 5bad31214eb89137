// The player's keys: binding lines in the settings file (a bad one costs only
// its own action), the file through a restart, the keys menu (a clash refused,
// the defaults restored, a new key in force at once) and the texts that
// teach the keys naming the ones in force.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/controls.h"
#include "game/sound_catalogue.h"
#include "game/story_texts.h"
#include "settings/settings.h"
#include "support/game_test.h"

namespace {

namespace fs = std::filesystem;

struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::pair<Action, int>> expected;   // every other action keeps its own key
    std::vector<std::string> notes;                 // a piece of each refusal line, in order
};

TEST(KeyBindings, FileLinesAreTakenOrRefusedOneActionAtATime) {
    const std::vector<FileCase> cases = {
        {"none", "# nothing bound\nspeech-rate = 200\n", {}, {}},
        {"first and last action", "key-fire = Space\nkey-jump-to-end = F1\n",
         {{Action::Fire, key::SPACE}, {Action::JumpToEnd, 0x3B}}, {}},
        {"indented, any case, a comment after", "   key-fire =   sPaCe   # thumb\n",
         {{Action::Fire, key::SPACE}}, {}},
        {"a byte-order mark", "\xEF\xBB\xBFkey-fire = Space\n", {{Action::Fire, key::SPACE}}, {}},
        {"right Control only when asked", "key-fire = RControl\n", {{Action::Fire, key::RCONTROL}}, {}},
        {"the later line for one action wins", "key-fire = Space\nkey-fire = Tab\n",
         {{Action::Fire, 0x0F}}, {}},
        {"a swap is no clash", "key-fire = Left\nkey-left = LControl\n",
         {{Action::Fire, key::LEFT}, {Action::Left, key::LCONTROL}}, {}},
        {"a bad name", "speech-rate = 200\n  key-fire = Spcae\n", {}, {"line 2: \"Spcae\" is no key name; fire keeps LControl"}},
        {"no such action", "key-jump = X\n", {}, {"line 1: \"key-jump\" is no action"}},
        {"a default's key", "key-fire = R\n", {}, {"line 1: R is already the key of Radar"}},
        {"one key twice: the later line goes", "key-fire = Space\nkey-radar = Space\n",
         {{Action::Fire, key::SPACE}}, {"line 2: Space is already the key of Fire"}},
        {"the main menu's keys are kept", "key-fire = K\nkey-radar = c\n", {},
         {"K is kept for the keys menu", "C is kept for the sound catalogue"}},
        {"the Pause key only for pause", "key-pause = Pause\nkey-fire = Pause\n",
         {{Action::Pause, key::PAUSE}}, {"line 2: Pause is kept for Pause"}},
        // Refusing fire frees no key but takes LControl back from left, which
        // then takes Left back from radar: every line goes.
        {"a refusal that takes a key back", "key-radar = Left\nkey-left = LControl\nkey-fire = Left\n", {},
         {"line 3: Left is already the key of Radar", "line 2: LControl is already the key of Fire",
          "line 1: Left is already the key of Move left"}},
    };
    for (const FileCase& c : cases) {
        KeyBindings keys;
        std::vector<std::string> notes;
        bindings_parse(c.text, keys, notes);
        KeyBindings expected;
        for (const auto& [action, code] : c.expected) expected[action] = code;
        for (int i = 0; i < ACTION_COUNT; ++i)
            EXPECT_EQ(keys.code[i], expected.code[i]) << c.name << ": " << action_file_name(static_cast<Action>(i));
        ASSERT_EQ(notes.size(), c.notes.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << c.name << ": " << notes[i];
    }
}

// The file written for the game's own keys holds no key line, so a file
// with none reads and writes unchanged, whatever game wrote it; a rebound
// key comes back from the text it was written to.
TEST(KeyBindings, OnlyReboundKeysAreWrittenAndTheyReadBack) {
    EXPECT_EQ(settings_text(Settings{}).find("key-"), std::string::npos);
    Settings s;
    s.keys[Action::Fire] = key::SPACE;
    s.keys[Action::JumpToEnd] = key::RCONTROL;
    const std::string text = settings_text(s);
    EXPECT_NE(text.find("key-fire = Space\n"), std::string::npos) << text;
    Settings back;
    int badLine = 0;
    std::string why;
    ASSERT_TRUE(settings_parse(text, back, badLine, why)) << why;
    EXPECT_EQ(back, s);
    EXPECT_TRUE(back.keys == s.keys);
}

// A restart reads what the keys menu saved; a bad binding in the file is one
// stderr line and costs nothing else: the file is not moved aside.
TEST(KeyBindings, TheFileKeepsBindingsThroughARestartAndRefusesABadOneWithOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("skyrend-keys-" + std::to_string(getpid()));
    const std::string path = (dir / "settings.conf").string();
    fs::remove_all(dir);
    settings_open(path);
    settings_change([](Settings& s) { s.keys[Action::Fire] = key::SPACE; });
    settings_change([](Settings& s) { s.speechRate = 300; });
    settings_open(path);   // the next start
    EXPECT_EQ(settings().keys[Action::Fire], key::SPACE);
    EXPECT_EQ(settings().speechRate, 300);

    std::ofstream(path, std::ios::app) << "key-radar = Raadar\n";
    testing::internal::CaptureStderr();
    settings_open(path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("\"Raadar\" is no key name"), std::string::npos) << err;
    EXPECT_EQ(settings().keys[Action::Radar], key::R);
    EXPECT_EQ(settings().keys[Action::Fire], key::SPACE);
    EXPECT_EQ(settings().speechRate, 300);
    EXPECT_FALSE(fs::exists(path + ".bad"));

    // Restoring the game's own keys rewrites only the key lines, in place:
    // the refused line and the rest of the file stay as the player left them.
    settings_change([](Settings& s) { s.keys = KeyBindings(); });
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();   // Windows cannot remove a folder that holds an open file
    EXPECT_NE(text.find("key-fire = LControl\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key-radar = Raadar\n"), std::string::npos) << text;
    EXPECT_NE(text.find("speech-rate = 300\n"), std::string::npos) << text;
    settings_open(path);
    EXPECT_TRUE(settings().keys == KeyBindings());
    settings_open("");
    fs::remove_all(dir);
}

// With fire on Space and every report key moved, the help, the intro and the
// catalogue name no default key any more; with the game's own keys they are
// exactly as written.
TEST(KeyBindings, TextsThatTeachTheKeysNameTheKeysInForce) {
    std::string story[9];
    fillStoryTexts(story);
    std::vector<std::string> texts = {HELP_TEXT, story[1]};
    for (int i = 0; i < CATALOGUE_SIZE; ++i) texts.push_back(CATALOGUE[i].description);
    settings_open("");
    for (const std::string& t : texts) EXPECT_EQ(withKeysInForce(t), t);

    settings_override([](Settings& s) {
        s.keys[Action::Fire] = key::SPACE;
        s.keys[Action::Left] = 0x1E;   // A
        s.keys[Action::Radar] = 0x10;  // Q
        s.keys[Action::Leave] = 0x0F;  // Tab
        s.keys[Action::SpeechFaster] = 0x43;   // F9
        s.keys[Action::SpeechLouder] = 0x44;   // F10
        s.keys[Action::Pause] = 0x0E;          // Backspace
    });
    for (const std::string& t : texts) {
        const std::string said = withKeysInForce(t);
        for (const char* gone : {"Control", "Escape", "R to", "R will", "R switched", "are left and", "left and right arrow",
                                 "F3", "F8", "P or"})
            EXPECT_EQ(said.find(gone), std::string::npos) << gone << " in: " << said;
    }
    const std::string help = withKeysInForce(HELP_TEXT);
    EXPECT_NE(help.find("are A and Right arrow, to move left and right. Hold down Space, to charge the laser. "
                        "Release Space, to fire the laser. Pressing Q will"),
              std::string::npos) << help;
    EXPECT_NE(help.find("F2 and F9 make speech slower and faster"), std::string::npos) << help;
    EXPECT_NE(withKeysInForce(story[1]).find("Tab ends the game"), std::string::npos);
    EXPECT_EQ(withKeysInForce(CATALOGUE[2].description), "A level 2 shot: Space held about 0.7 seconds.");
    settings_open("");
}

// The keys menu through the main menu's K, on the headless platform.
class KeysMenu : public ::testing::Test {
protected:
    void SetUp() override {
        data.write("Menu/main.mnu", "Main menu\nStart game\nSpeaker test\nContent\nHelp\nExit\n");
        for (const char* name : {"sounds/misc/logo1.wav", "sounds/misc/logo2.wav", "sounds/music/menu.wav",
                                 "sounds/misc/m_open.wav", "sounds/misc/m_click.wav", "sounds/misc/m_select.wav"})
            data.writeWav(name);
        gt::freshRun(data.path());
        settings_open("");
    }
    void TearDown() override { settings_open(""); }

    // `n` taps of `key` 100 ms apart from `t` on.
    static std::string times(int n, const char* key, uint32_t t) {
        std::string script;
        for (int i = 0; i < n; ++i) script += std::to_string(t + 100 * i) + " tap " + key + "\n";
        return script;
    }

    gt::DataTree data;
};

// Logos skipped, K in the main menu at 1000 ms: the keys menu is open from
// about 2050 ms (the main menu's choice sound takes a second). Its items
// follow the order of the actions: fire first, jump to the end 22nd.
TEST_F(KeysMenu, ANewKeyIsConfirmedAClashRefusedAndTheDefaultsRestored) {
    std::string script = "100 tap Space\n300 tap Space\n1000 tap 0x25\n";
    // Fire: Space, then Space again for fire, which is no clash.
    script += "3000 tap Return\n3500 tap Space\n4000 tap Return\n4500 tap Space\n";
    // Radar (item 4): Space is fire's now.
    script += times(3, "Down", 5000) + "5600 tap Return\n6000 tap Space\n";
    // Menu down (item 20): X, in force at once: two X reach jump to the end,
    // which takes left Control, free since fire moved.
    script += times(16, "Down", 6500) + "8200 tap Return\n8600 tap 0x2D\n";
    script += times(2, "0x2D", 9000) + "9500 tap Return\n10000 tap LControl\n";
    // Restore (X once more), then Down, the default again, to Back; Exit.
    script += "10500 tap 0x2D\n11000 tap Return\n11500 tap Down\n12000 tap Return\n";
    script += times(4, "Down", 14000) + "14800 tap Return\n";
    gt::useKeys(script);
    ASSERT_EQ(skyrendMain(), 0);

    const std::vector<std::string> said = gt::spoken();
    size_t at = 0;
    for (const char* text : {"Keys. Choose an action, then press its new key.", "Press the new key for Fire.",
                             "Fire: Space.", "Fire: Space.", "Radar: R", "Press the new key for Radar.",
                             "Space is already the key of Fire. Radar: R.", "Menu down: Down arrow",
                             "Menu down: X.", "Jump to the last chapter: left Control.",
                             "The game's own keys are back.", "Back", "Main menu", "Exit"}) {
        const auto found = std::find(said.begin() + static_cast<long>(at), said.end(), text);
        ASSERT_NE(found, said.end()) << "not said after item " << at << ": " << text;
        at = static_cast<size_t>(found - said.begin()) + 1;
    }
    EXPECT_TRUE(settings().keys == KeyBindings());
    EXPECT_EQ(game.mainMenuChoice, 5);
}

}  // namespace
