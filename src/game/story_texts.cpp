// The story of the game and its help text. Every sentence ends with a
// period: the story reader speaks a text one sentence at a time, a sentence
// ending at each period, and drops anything after the last one.
#include "game/story_texts.h"

const char* const HELP_TEXT =
    "The game is simple to play. The keystrokes mostly used are left and right, to move left"
    " and right. Hold down Control, to charge the laser. Release control, to fire the laser."
    " Pressing R will activate the radar. It will beep whenever you are in range of shooting."
    " Other keystrokes are explained as they are needed."
    // Added to the design's text, which stays word for word: the keys that keep
    // speech in the player's control were told nowhere else in play.
    " Everywhere, F2 and F3 make speech slower and faster, F4 says the last text again, F5 and"
    " F6 turn the effects down and up, F7 and F8 turn speech down and up, and in a game P or"
    " Pause pauses and resumes.";

namespace {

// 1: the intro, read on the first frame of every game. It ends by naming
// every key of a game and of the story reader.
const char* const STORY_1 =
    "My name does not matter much. I write software for a living, and on most nights I am"
    " the last person awake in my street. That is how I came to see the first of them. A"
    " little after two in the morning I opened the window, and the sky over the hills was"
    " wrong. There was a sound in it, a high fluttering whistle, like a bird that never"
    " stops for breath. A light slid out of the clouds, then a second, then a third. By"
    " dawn there were dozens of them, hanging above every city on the planet. On the second"
    " day they began to come down, slowly, one at a time. Wherever one of them landed, the"
    " ground went dark and quiet, and nothing that went near it came back. The army tried,"
    " but its missiles passed through empty air. I am not a soldier. I am a programmer, and"
    " I listened. Each ship sings its own note as it falls. The lower it comes, the louder"
    " it sings, and you can tell where it is by which ear hears it best. So I built a laser"
    " from an old cutter and a stack of car batteries, and mounted it on a cart that runs"
    " along the old railway line in the valley. The longer it charges, the harder it hits,"
    " up to five times a single pulse. A weak pulse is enough for the small ships, but the"
    " bigger ones need a full charge. I added a little radar that beeps whenever a ship is"
    " close enough above me to hit. If too many of them reach the ground, it is over for"
    " all of us. Tonight I rolled the cart out into the dark. Here is how to fight. Use the"
    " left and right arrow keys to roll along the rails until a ship sounds straight above"
    " you. Hold down the left Control key to charge the laser. Let go of the Control key to"
    " fire it straight up. Press R to switch the radar on or off. Press L to hear how many"
    " ships have landed, H to hear your health, and S to hear how many ships you have"
    " killed. Page Up and Page Down turn the music up or down. Escape ends the game. While"
    " a story is read, Return reads on, and holding Escape skips the rest. Good luck.";

// 2: chapter 1, at 25 ships killed: the heavy ships
const char* const STORY_2 =
    "Something has changed up there. The new ships are bigger, and their engines roar like"
    " old trucks. They fall twice as fast as the first ones. My notes say they can take five"
    " times the punishment before they break apart. Charge the laser fully before you fire at"
    " them.";

// 3: chapter 2, at 50: the voice, and the ships that drift
const char* const STORY_3 =
    "Tonight the radio came back to life. For a minute there was only static, and then a"
    " voice came through it. It was not a human voice. It was slow and flat, and it seemed to"
    " come from every speaker in the valley at once. It said that this world had been chosen."
    " It said that resistance had been noted and would be corrected. Then the static came"
    " back, and the voice was gone. I sat on the cart for a long time after that, listening"
    " to the hum above me. They know I am here, and they know what I have been doing. I am"
    " sure of it now. The ships have changed their pattern as well. Until tonight they came"
    " straight down in their long line, one after another, and all I had to do was wait"
    " beneath them. The new ones do not fall straight. They swing across the sky, drifting"
    " from side to side as they descend. Their engines warble as they turn, rising and"
    " falling like a siren. You will have to follow them along the rails and fire when the"
    " sound is in the middle. The old ships are still coming too, and now two of them may"
    " fall at the same time. Keep moving, and keep listening.";

// 4: chapter 3, at 80: the voice in anger, the ships that cloak
const char* const STORY_4 =
    "The voice returned at midnight, and this time it was angry. It said that I had destroyed"
    " eighty of its vessels. It said that it would not lose another one to a single animal on"
    " a cart. Then it laughed, and the sound made the windows of the old station rattle. An"
    " hour later the first of the new ships appeared. Its engine shimmers like a bell that"
    " never stops ringing. When I stood beneath it and took aim, it vanished, and appeared"
    " again somewhere far to the left. Do not linger under these ships. Find them, charge,"
    " and fire quickly.";

// 5: chapter 4, at 130: the ships that shoot back
const char* const STORY_5 =
    "A beam of light hit the rails ten metres from me tonight. The metal glowed red for an"
    " hour. The newest ships fire back. They growl as they come down, and if I stay beneath"
    " one for too long it takes aim and shoots. One hit is all it takes. Keep moving, and"
    " never stand still beneath a growling ship for long.";

// 6: the joke, at 180: the endless phase begins
const char* const STORY_6 =
    "Well, here is the truth. There is no invasion, there is no voice, and I am not a"
    " programmer sitting on a cart. The whole story was an April Fools' joke, and you believed"
    " every word of it. Congratulations. The ships, however, did not get the joke, and they"
    " are still coming. From now on there are no more chapters. They just keep falling, more"
    " and more of them, faster and faster, until you lose.";

// 7: death by being overrun
const char* const STORY_7 =
    "Too many of them reached the ground. One by one the landing sites joined together, and"
    " the darkness spread across the valley like ink in water. The rails went cold under my"
    " cart. The lights in the town went out, and then the humming stopped, because there was"
    " nothing left to fight. I kept my hand on the trigger until the very end, and then there"
    " was only silence.";

// 8: death by being shot
const char* const STORY_8 =
    "The growl came from straight above me, and I stayed a moment too long. I saw the light"
    " before I heard it. The beam cut the cart in half and threw me onto the stones beside"
    " the rails. The laser is dead, and so is the radar. I can still hear the ships above me,"
    " falling slowly, one after another. There is nobody left to stop them now.";

}  // namespace

void fillStoryTexts(std::string texts[9]) {
    const char* const all[9] = {nullptr, STORY_1, STORY_2, STORY_3, STORY_4,
                                STORY_5, STORY_6, STORY_7, STORY_8};
    for (int i = 1; i <= 8; ++i) texts[i] = all[i];
}
