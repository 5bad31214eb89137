// The built-in player's play in a game: which ship to go for, where to
// stand, how far to charge, when to let go, and when to step aside.
#pragma once

namespace aim {

struct Keys {
    bool left, right, control;   // held in this frame
};

void reset();
// The keys for this frame, read from the game state; `controlHeld` says
// whether the laser key is down from the frames before.
Keys decide(bool controlHeld);

}  // namespace aim
