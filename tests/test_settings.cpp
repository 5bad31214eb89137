// The player's settings: the file's text both ways, what a bad or unreadable
// file gives, a write that cannot finish, the command line, and the keys.
#include <sys/stat.h>

#include "support/game_test.h"
#include "support/trace.h"
#include "settings/command_line.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyrend-settings-" + std::to_string(getpid()));
        fs::remove_all(dir);
        path = (dir / "skyrend" / "settings.conf").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    std::string path;
};

Settings changed() {
    Settings s;
    s.speech = SpeechChoice::BuiltIn;
    s.speechRate = 450;
    s.voice = "fr";
    s.speechVolume = 0;
    s.effectsVolume = 30;
    s.ducking = false;
    s.pauseOnFocusLoss = false;
    return s;
}

TEST_F(SettingsFile, WhatIsWrittenIsReadBackAndAMissingFileGivesTheDefaults) {
    EXPECT_EQ(settings_read(path), Settings{});
    for (const Settings& s : {Settings{}, changed()}) {
        ASSERT_TRUE(settings_write(path, s));
        EXPECT_EQ(settings_read(path), s);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    // A person's edits: comments, blank lines, blanks around keys and values.
    put("# mine\n\n  speech-rate=300  \nvoice =  en-us\r\n");
    Settings s = settings_read(path);
    EXPECT_EQ(s.speechRate, 300);
    EXPECT_EQ(s.voice, "en-us");
    EXPECT_EQ(s.effectsVolume, 100);
}

TEST_F(SettingsFile, ABadLineGivesTheDefaultsNamesTheLineAndKeepsTheFileAside) {
    const struct {
        std::string text;
        const char* named;  // what the one stderr line must hold
    } cases[] = {
        {"ducking = off\nspeech-rate = 451\n", "line 2: speech-rate must be 80 to 450"},
        {"speech-rate = 79\n", "line 1: speech-rate must be"},
        {"speech = loud\n", "line 1: speech must be"},
        {"effects-volume = 101\n", "line 1: effects-volume must be"},
        {"speech-volume = -1\n", "line 1: speech-volume must be"},
        {"ducking = yes\n", "line 1: ducking must be on or off"},
        {"# ok\n\nrate 200\n", "line 3: expected \"key = value\""},
        {"speech-rate = 200\ncolour = red\n", "line 2: unknown setting \"colour\""},
        {"voice = en\x01\n", "line 1: voice must be"},
    };
    for (const auto& c : cases) {
        put(c.text);
        testing::internal::CaptureStderr();
        Settings s = settings_read(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s, Settings{}) << c.text;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(path)) << c.text;
        EXPECT_EQ(contents(path + ".bad"), c.text);
    }
}

TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndIsKeptAside) {
    fs::create_directories(path);  // a folder where the file should be
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_read(path), Settings{});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path + ".bad"));
}

TEST_F(SettingsFile, AWriteThatCannotFinishLeavesTheOldFileWhole) {
    ASSERT_TRUE(settings_write(path, changed()));
    const std::string before = contents(path);
    // The temporary file cannot be made: nothing is renamed over the file.
    fs::create_directories(path + ".tmp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings_write(path, Settings{}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
    EXPECT_EQ(contents(path), before);
    // What a crash in mid-write leaves (half a temporary file) is never read,
    // and the next save replaces it.
    fs::remove_all(path + ".tmp");
    std::ofstream(path + ".tmp") << "speech-ra";
    EXPECT_EQ(settings_read(path), changed());
    ASSERT_TRUE(settings_write(path, Settings{}));
    EXPECT_EQ(settings_read(path), Settings{});
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsFile, OnlyThePlayersChangesAreWrittenNotTheCommandLines) {
    put("speech-rate = 300\n");
    settings_open(path);
    const std::string before = contents(path);
    settings_override([](Settings& s) { s.voice = "de"; s.speechRate = 100; });
    EXPECT_EQ(settings().voice, "de");
    EXPECT_EQ(contents(path), before);  // nothing written until the player changes something
    settings_change([](Settings& s) { s.effectsVolume = 40; });
    Settings saved = settings_read(path);
    EXPECT_EQ(saved.effectsVolume, 40);
    EXPECT_EQ(saved.speechRate, 300);
    EXPECT_EQ(saved.voice, "");
    EXPECT_EQ(settings().speechRate, 100);
    settings_open("");
}

TEST(CommandLine, OptionsInGnuStyle) {
    const struct {
        std::vector<std::string> args;
        const char* fault;  // "" when accepted
    } cases[] = {
        {{}, ""},
        {{"--help"}, ""},
        {{"--rate=450", "--voice", "fr", "--speech=none", "--windowed"}, ""},
        {{"--rate", "80", "--", }, ""},
        {{"--rate=79"}, "--rate must be"},
        {{"--rate=451"}, "--rate must be"},
        {{"--rate=2x"}, "--rate must be"},
        {{"--rate"}, "--rate needs a value"},
        {{"--speech=espeak"}, "--speech must be"},
        {{"--voice="}, "--voice needs"},
        {{"--colour"}, "unknown option \"--colour\""},
        {{"-x"}, "unknown option"},
        {{"game.dat"}, "unexpected argument"},
        {{"--", "--help"}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string fault = parse_command_line(c.args, line);
        if (std::string(c.fault).empty())
            EXPECT_EQ(fault, "") << testing::PrintToString(c.args);
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    CommandLine line;
    ASSERT_EQ(parse_command_line({"--rate=450", "--voice", "fr", "--speech=none", "--windowed", "-V"}, line), "");
    EXPECT_EQ(line.rate, 450);
    EXPECT_EQ(line.voice, "fr");
    EXPECT_TRUE(line.speechGiven && line.speech == SpeechChoice::None);
    EXPECT_TRUE(line.windowed && line.version && !line.help && !line.listVoices);
}

// The keys: a press steps the setting, says its value, and a release at the
// end of the range still says where it is.
TEST(PlayerKeys, EachKeyStepsItsSettingAndSaysIt) {
    gt::bringUp();
    settings_open("");
    auto tapKey = [](int code) {
        gt::press(code);
        keyboard_examine();
        playerSettingsKeys();
        gt::letGo(code);
        keyboard_examine();
        playerSettingsKeys();
    };
    speech_speak("Ships killed: 3");
    tapKey(key::F3);
    tapKey(key::F5);
    tapKey(key::F7);
    tapKey(key::F7);
    tapKey(key::F8);
    for (int i = 0; i < 5; ++i) tapKey(key::F2);
    tapKey(key::F4);
    EXPECT_EQ(settings().speechRate, SPEECH_RATE_MIN);
    EXPECT_EQ(settings().effectsVolume, 90);
    EXPECT_EQ(settings().speechVolume, 90);
    std::vector<std::string> said;
    for (const std::string& e : trace::lines())
        if (e.rfind("speech_speak", 0) == 0) said.push_back(e);
    const std::vector<std::string> expected = {
        trace::speak("Ships killed: 3"),  trace::speak("Speech rate 200"),  trace::speak("Effects volume 90"),
        trace::speak("Speech volume 90"), trace::speak("Speech volume 80"), trace::speak("Speech volume 90"),
        trace::speak("Speech rate 175"),  trace::speak("Speech rate 150"),  trace::speak("Speech rate 125"),
        trace::speak("Speech rate 100"),  trace::speak("Speech rate 80"),   trace::speak("Ships killed: 3")};
    EXPECT_EQ(said, expected);
}

}  // namespace
