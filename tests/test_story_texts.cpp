// The story texts as the story reader will read them: each in its role and
// length, every sentence ended by a period alone (the reader splits there and
// drops what follows the last one), the intro short and teaching every key.
#include <gtest/gtest.h>

#include <string>

#include "game/story_texts.h"

namespace {

TEST(StoryTexts, RolesLengthsAndSentences) {
    std::string texts[9];
    fillStoryTexts(texts);
    EXPECT_TRUE(texts[0].empty());
    const int about[9] = {0, 1940, 270, 1070, 560, 310, 380, 360, 320};
    for (int i = 1; i <= 8; ++i) {
        const std::string& t = texts[i];
        ASSERT_FALSE(t.empty()) << "text " << i;
        EXPECT_NEAR(double(t.size()), about[i], about[i] * 0.2) << "text " << i;
        // The reader drops what follows the last period: nothing may.
        EXPECT_EQ(t.back(), '.') << "text " << i;
        for (char c : t) {
            EXPECT_TRUE(c >= 32 && c < 127) << "text " << i << " holds byte " << int(static_cast<unsigned char>(c));
            EXPECT_TRUE(c != '!' && c != '?') << "text " << i << ": only a period ends a sentence";
        }
        // A period inside a sentence ("Mr.", "2.5") would split it in two.
        for (size_t p = t.find('.'); p + 1 < t.size(); p = t.find('.', p + 1))
            EXPECT_EQ(t[p + 1], ' ') << "text " << i << " at " << p;
    }
}

// Each named slot holds the text of its role, so the chapters and the two
// deaths read the right one.
TEST(StoryTexts, EachNamedSlotHoldsItsRole) {
    std::string texts[9];
    fillStoryTexts(texts);
    const struct {
        int slot;
        const char* opening;
    } roles[] = {
        {story_text::INTRO, "My name does not matter much."},
        {story_text::CHAPTER_1, "Something has changed up there."},
        {story_text::JOKE, "Well, here is the truth."},
        {story_text::OVERRUN, "Too many of them reached the ground."},
        {story_text::SHOT_DOWN, "The growl came from straight above me"},
    };
    for (const auto& r : roles) {
        ASSERT_GE(r.slot, 1);
        ASSERT_LE(r.slot, 8);
        EXPECT_EQ(texts[r.slot].rfind(r.opening, 0), 0u) << "slot " << r.slot << " opens with \"" << r.opening << '"';
    }
    EXPECT_NE(texts[story_text::JOKE].find("April Fools' joke"), std::string::npos);
    EXPECT_EQ(story_text::CHAPTER_1 + 4, story_text::JOKE) << "four chapters, then the joke";
}

// The intro is read at the start of every game, before the first ship: it
// is short (espeak-ng at its default rate reads about 18 characters a
// second: 1937 of them took 109 s, so 2000 stay under two minutes) and ends
// by naming every key of a game and of the story reader.
TEST(StoryTexts, IntroIsShortAndEndsByTeachingEveryKey) {
    std::string texts[9];
    fillStoryTexts(texts);
    const std::string& intro = texts[story_text::INTRO];
    EXPECT_LE(intro.size(), 2000u);
    const std::string tail = intro.substr(intro.size() - 700);
    for (const char* words : {"left and right arrow keys", "Hold down the left Control key", "Let go of the Control",
                              "Press R", "Press L", "H to hear your health", "S to hear how many ships you have killed",
                              "Page Up and Page Down", "Escape ends the game", "Return reads on",
                              "holding Escape skips"})
        EXPECT_NE(tail.find(words), std::string::npos) << words;
}

// The game's own help stays word for word; one sentence after it tells the
// keys that keep speech under the player's control.
TEST(StoryTexts, HelpTextIsTheGamesOwn) {
    const std::string help = HELP_TEXT;
    const std::string own =
        "The game is simple to play. The keystrokes mostly used are left and right, to move left and "
        "right. Hold down Control, to charge the laser. Release control, to fire the laser. Pressing R "
        "will activate the radar. It will beep whenever you are in range of shooting. Other keystrokes "
        "are explained as they are needed.";
    ASSERT_EQ(own.size(), 313u);
    ASSERT_EQ(help.compare(0, own.size(), own), 0) << help;
    const std::string added = help.substr(own.size());
    ASSERT_FALSE(added.empty()) << "the speech keys are told nowhere in the help";
    EXPECT_EQ(std::count(added.begin(), added.end(), '.'), 1) << "one sentence: " << added;
    EXPECT_EQ(added.back(), '.');
    for (const char* words : {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "P or Pause"})
        EXPECT_NE(added.find(words), std::string::npos) << words;
}

}  // namespace
