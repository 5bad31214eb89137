// The player's keys: binding lines in the settings file (a bad one costs only
// its own action) and the file through a restart.
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// The file written for the game's own keys holds no key line, so files saved
// before rebinding existed read and write as they were; a rebound key comes
// back from the text it was written to.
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
    settings_open("");
    fs::remove_all(dir);
}

}  // namespace
