// The player's movement along the ground, and the reach test that the laser,
// the radar and the ships share.
#include "game/game.h"

// The bound is tested before the step and the result is not clipped: with a
// step of 0.5 from 0.0 the player stays on the points 0.0, 0.5, ... 50.0.
void moveLeft() {
    if (game.player.x > 0.0f) game.player.x = game.player.x - game.player.step;
}

void moveRight() {
    if (game.player.x < 50.0f) game.player.x = game.player.x + game.player.step;
}

// Strict on both sides: a ship exactly 2.0 away is out of reach.
int inReach(float playerX, float shipX) {
    return (playerX < shipX + 2.0f && playerX > shipX - 2.0f) ? 1 : 0;
}
