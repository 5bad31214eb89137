// The eight story texts (1 intro, 2 to 5 the chapters, 6 the joke, 7 and 8
// the two deaths) and the help text of the main menu.
#pragma once

#include <string>

// Where each text stands in the game's table of story texts.
namespace story_text {
constexpr int INTRO = 1;
constexpr int CHAPTER_1 = 2;   // chapters 1 to 4 follow each other
constexpr int JOKE = 6;        // the last chapter: the endless phase begins
constexpr int OVERRUN = 7;     // the death by more than 20 landed ships
constexpr int SHOT_DOWN = 8;   // the death by an enemy shot
}  // namespace story_text

// Fills texts[1] to texts[8]; texts[0] is left alone.
void fillStoryTexts(std::string texts[9]);

extern const char* const HELP_TEXT;
