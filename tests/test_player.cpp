// The player: movement and its edges, the laser's charge and levels, what a
// shot does to ships, the positional law and the radar.
#include "support/game_test.h"

using namespace gt;

// Every test starts after bringUp and then gameInPlay. The radar table at the end needs a clean
// start for each of its cases, so it calls the same pair again itself.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        gameInPlay();
    }
};

// ---- movement ----

struct MoveCase {
    float start;
    bool left, right;
    float expected;
};

// A step is 0.5 and x stays within 0 to 50. Left is applied before right. Both arrows cancel at
// 25, and at 50 because the right step is clamped back. At 0 the left step is clamped first, so
// the right step still moves the player to 0.5.
TEST_F(PlayerTest, MovementStopsAtTheEndsAndBothArrowsCancelExceptAtTheLeftEdge) {
    const MoveCase cases[] = {
        {0.0f, true, false, 0.0f},   {0.5f, true, false, 0.0f},   {25.0f, true, false, 24.5f},
        {49.5f, false, true, 50.0f}, {50.0f, false, true, 50.0f}, {25.0f, false, true, 25.5f},
        {25.0f, true, true, 25.0f},  {0.0f, true, true, 0.5f},    {50.0f, true, true, 50.0f},
    };
    for (const MoveCase& c : cases) {
        game.player.x = c.start;
        if (c.left) moveLeft();
        if (c.right) moveRight();
        // Exact float equality works here because every position in the table is a multiple of
        // 0.5, which a float holds exactly.
        EXPECT_EQ(game.player.x, c.expected) << "from " << c.start << " left " << c.left << " right " << c.right;
    }
}

// From 0, one hundred steps of 0.5 reach exactly 50, and a 101st step is clamped there.
TEST_F(PlayerTest, CrossingTheFieldTakesOneHundredStepsOnExactPoints) {
    game.player.x = 0.0f;
    for (int frame = 1; frame <= 100; ++frame) {
        moveRight();
        // ASSERT stops at the first frame that drifts instead of reporting every later frame as
        // well.
        ASSERT_EQ(game.player.x, 0.5f * frame);
    }
    moveRight();
    EXPECT_EQ(game.player.x, 50.0f);
}

// Four control frames with Right held move 4 × 0.5 = 2, to 12. With both held the frame nets zero.
// Once Right is let go, Left alone takes the player to 11.5.
TEST_F(PlayerTest, ArrowKeysMoveThroughTheControls) {
    game.player.x = 10.0f;
    press(key::RIGHT);
    for (int i = 0; i < 4; ++i) controlsFrame();
    EXPECT_EQ(game.player.x, 12.0f);
    press(key::LEFT);
    controlsFrame();
    EXPECT_EQ(game.player.x, 12.0f) << "both held: one step each way";
    letGo(key::RIGHT);
    controlsFrame();
    EXPECT_EQ(game.player.x, 11.5f);
}

// ---- laser charge and level ----

struct LevelCase {
    // How many frames chargeLaser runs before fireLaser; level is the only entry of laserSounds
    // that must play.
    int framesHeld;
    int level;
};

// Charge grows 0.05 a frame, summed in float, and the table pins where each level starts. 40
// frames still fire level one and 41 fire two, 60 fire two and 61 three, and 80 fire three and 81
// four, while 100 frames already fire five.
TEST_F(PlayerTest, LaserLevelFollowsTheSinglePrecisionCharge) {
    // 0: a release without any charge still fires level one.
    const LevelCase cases[] = {{0, 1},  {1, 1},  {20, 1}, {40, 1}, {41, 2}, {60, 2},  {61, 3},
                               {80, 3}, {81, 4}, {99, 4}, {100, 5}, {200, 5}};
    for (const LevelCase& c : cases) {
        // Clearing the trace keeps each case's sound counts to its own shot.
        headless::clear_traced();
        for (int i = 0; i < c.framesHeld; ++i) chargeLaser();
        fireLaser();
        // All five level sounds are checked, so a shot that played two levels, or none, fails.
        for (int level = 1; level <= 5; ++level)
            EXPECT_EQ(countOf(playOnce(game.player.laserSounds[level])), level == c.level ? 1 : 0)
                << c.framesHeld << " frames, level " << level;
        // The fixture does not reset between cases, so these checks show that a shot leaves power,
        // the charging flag and the frame count at zero for the next case.
        EXPECT_EQ(game.player.laserPower, 0.0f);
        EXPECT_EQ(game.charging, 0);
        EXPECT_EQ(game.chargeFrames, 0);
    }
}

// At 0.05 a frame, 150 frames would reach 7.5; the charge instead halts in the range [5.0, 5.01).
TEST_F(PlayerTest, ChargeStopsGrowingJustAboveFive) {
    for (int i = 0; i < 150; ++i) chargeLaser();
    EXPECT_GE(game.player.laserPower, 5.0f);
    EXPECT_LT(game.player.laserPower, 5.01f);
}

// Thirty frames of charge play the power-up sound once, not once per frame, and the shot stops it.
TEST_F(PlayerTest, PowerUpPlaysOncePerChargeAndStopsOnTheShot) {
    for (int i = 0; i < 30; ++i) chargeLaser();
    EXPECT_EQ(countOf(playOnce(game.player.powerUpSound)), 1);
    fireLaser();
    EXPECT_EQ(countOf(stopOf(game.player.powerUpSound)), 1);
}

// No shot comes in the first 200 held frames. In frame 201 the power-up is stopped, the level-five
// shot plays and a new power-up starts. That frame leaves one frame's charge of 0.05, with
// charging set and chargeFrames back at 0.
TEST_F(PlayerTest, HoldingFiresByItselfInFrame201AndStartsTheNextCharge) {
    for (int i = 0; i < 200; ++i) chargeLaser();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[5])), 0);
    headless::clear_traced();
    chargeLaser();   // frame 201
    // The three trace positions fix the order within the one frame: stop, then shot, then new
    // power-up.
    const int stop = indexOf(stopOf(game.player.powerUpSound));
    const int shot = indexOf(playOnce(game.player.laserSounds[5]));
    const int powerUp = indexOf(playOnce(game.player.powerUpSound));
    ASSERT_GE(stop, 0);
    ASSERT_GT(shot, stop);
    ASSERT_GT(powerUp, shot) << "the new charge starts after the shot, in the same frame";
    EXPECT_EQ(game.player.laserPower, 0.05f);
    EXPECT_EQ(game.charging, 1);
    EXPECT_EQ(game.chargeFrames, 0);
    // The next automatic shot comes 201 frames later.
    headless::clear_traced();
    // Counting from the new charge, frames 1 to 200 fire nothing and frame 201 fires again.
    for (int i = 0; i < 200; ++i) chargeLaser();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[5])), 0);
    chargeLaser();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[5])), 1);
}

// 41 frames of left Control match the 41-frame row of the level table, so the release fires level
// two. Nothing fires while the key is held, and a further frame after the release fires nothing
// more. Right Control neither charges nor fires.
TEST_F(PlayerTest, ControlKeyChargesWhileHeldAndFiresOnRelease) {
    press(key::LCONTROL);
    for (int i = 0; i < 41; ++i) controlsFrame();
    EXPECT_EQ(countPrefix("sound_play " + std::to_string(game.player.laserSounds[1])), 0);
    letGo(key::LCONTROL);
    controlsFrame();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[2])), 1);
    controlsFrame();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[2])), 1) << "one release, one shot";
    press(key::RCONTROL);
    controlsFrame();
    letGo(key::RCONTROL);
    controlsFrame();
    EXPECT_EQ(countOf(playOnce(game.player.laserSounds[1])), 0) << "right Control does nothing";
}

// ---- reach, hits and destruction ----

TEST_F(PlayerTest, ReachIsStrictlyUnderTwo) {
    // Reach is a distance under 2 on either side: exactly 2.0 away gives 0, while 1.5 and 1.99
    // give 1.
    EXPECT_EQ(inReach(10.0f, 12.0f), 0);
    EXPECT_EQ(inReach(10.0f, 8.0f), 0);
    EXPECT_EQ(inReach(10.0f, 11.5f), 1);
    EXPECT_EQ(inReach(10.0f, 8.5f), 1);
    EXPECT_EQ(inReach(10.0f, 11.99f), 1);
}

// The player is at 20 in a four-slot field. The ships 1.5 away on each side are destroyed, adding
// two kills, and the ship exactly 2.0 away stays active. The inactive slot at the player's own x
// keeps its health, so waiting slots take no damage.
TEST_F(PlayerTest, AShotHitsEveryActiveShipInReachWithFullDamage) {
    game.shipCount = 4;
    game.player.x = 20.0f;
    spawnAs(game.ships[1], ship_type::SLOW, 21.5f);   // in reach
    spawnAs(game.ships[2], ship_type::SLOW, 18.5f);   // in reach, the other side
    spawnAs(game.ships[3], ship_type::SLOW, 22.0f);   // exactly 2.0 away
    spawnAs(game.ships[4], ship_type::SLOW, 20.0f);
    game.ships[4].active = 0;           // waiting: not hit
    game.ships[4].health = 1.0f;
    const int killed = game.shipsKilled;
    fireLaser();
    EXPECT_EQ(game.shipsKilled, killed + 2);
    EXPECT_EQ(game.ships[1].active, 0);
    EXPECT_EQ(game.ships[2].active, 0);
    EXPECT_EQ(game.ships[3].active, 1);
    EXPECT_EQ(game.ships[4].health, 1.0f);
}

// The checks fit a fresh heavy ship holding 5.0 health, with each hit taking its level off. 5 − 3
// = 2, then 1.0, which is not below 1 and survives, then 0, which destroys it. Surviving hits play
// the hit sound; the killing hit plays only the destroy sound.
TEST_F(PlayerTest, ToughShipTakesHitsUntilBelowOne) {
    Ship& ship = game.ships[1];
    spawnAs(ship, ship_type::HEAVY, 30.0f);
    headless::clear_traced();
    hitShip(ship, 3);
    EXPECT_EQ(ship.health, 2.0f);
    EXPECT_EQ(countOf(playOnce(ship.sounds[ship_sound::HIT])), 1);
    hitShip(ship, 1);
    EXPECT_EQ(ship.health, 1.0f);
    EXPECT_EQ(ship.active, 1) << "1.0 is not below 1.0";
    EXPECT_EQ(countOf(playOnce(ship.sounds[ship_sound::HIT])), 2);
    hitShip(ship, 1);
    EXPECT_EQ(ship.active, 0);
    EXPECT_EQ(countOf(playOnce(ship.sounds[ship_sound::HIT])), 2) << "a destroyed ship plays no hit sound";
    EXPECT_EQ(countOf(playOnce(ship.sounds[ship_sound::DESTROY])), 1);
}

// By the same count, level four leaves a fresh heavy ship at 1.0 and alive, while level five takes
// it to 0.
TEST_F(PlayerTest, LevelFourLeavesAFreshToughShipAliveAndLevelFiveKillsIt) {
    spawnAs(game.ships[1], ship_type::HEAVY, 30.0f);
    hitShip(game.ships[1], 4);
    EXPECT_EQ(game.ships[1].active, 1);
    // Spawning into the same slot again gives the second shot a fresh ship, not the one left at
    // 1.0.
    spawnAs(game.ships[1], ship_type::HEAVY, 30.0f);
    hitShip(game.ships[1], 5);
    EXPECT_EQ(game.ships[1].active, 0);
}

// Destroying adds a kill, plays the destroy sound before stopping the engine loop, marks the slot
// inactive and draws respawnDelay. 3000 draws are enough to hit both ends of the range 40 to 140
// inclusive.
TEST_F(PlayerTest, DestroyCountsExplodesStopsTheEngineAndDrawsAWait) {
    Ship& ship = game.ships[1];
    spawnAs(ship, ship_type::SLOW, 30.0f);
    headless::clear_traced();
    const int killed = game.shipsKilled;
    destroyShip(ship);
    EXPECT_EQ(game.shipsKilled, killed + 1);
    const int boom = indexOf(playOnce(ship.sounds[ship_sound::DESTROY]));
    ASSERT_GE(boom, 0);
    EXPECT_GT(indexOf(stopOf(ship.sounds[ship_sound::LOOP])), boom);
    EXPECT_EQ(ship.active, 0);
    // Both start values lie outside the drawn range, so the first draw sets both bounds.
    int low = 1000, high = -1;
    for (int i = 0; i < 3000; ++i) {
        destroyShip(ship);
        low = std::min(low, ship.respawnDelay);
        high = std::max(high, ship.respawnDelay);
    }
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 140);
}

// With five slots in play, clearing adds five kills. That includes slot 2, which was already
// waiting, and slots 3 to 5, which never held a ship and account for the three plays of handle 0.
// Slot 6, beyond shipCount, keeps respawnDelay 0.
TEST_F(PlayerTest, ClearingCountsEverySlotInPlayAndExplodesOnlyThoseThatHeldShips) {
    game.shipCount = 5;
    spawnAs(game.ships[1], ship_type::SLOW, 10.0f);
    spawnAs(game.ships[2], ship_type::SLOW, 30.0f);
    destroyShip(game.ships[2]);   // already waiting: counted and heard again
    headless::clear_traced();
    const int killed = game.shipsKilled;
    destroyAllShips();
    EXPECT_EQ(game.shipsKilled, killed + 5);
    EXPECT_EQ(countOf(playOnce(game.ships[1].sounds[ship_sound::DESTROY])), 1);
    EXPECT_EQ(countOf(playOnce(game.ships[2].sounds[ship_sound::DESTROY])), 1);
    EXPECT_EQ(countPrefix("sound_play 0 "), 3) << "never-used slots hold no sound";
    EXPECT_EQ(game.ships[6].respawnDelay, 0) << "slots beyond shipCount are untouched";
}

// ---- positional sound ----

struct PlaceCase {
    // Where the source sits relative to a listener at the origin, and the pan and volume the two
    // traced calls must carry.
    float sourceX, sourceY;
    int pan, volume;
};

TEST_F(PlayerTest, PlacementRoundsToEvenAndClamps) {
    const int h = game.player.radarSound;
    const PlaceCase cases[] = {
        {10.0f, 5.0f, 30, 50},  {40.0f, 0.0f, 100, 100}, {0.5f, 9.99f, 2, 0},
        {1.5f, -0.5f, 4, 95},   {-50.0f, 12.0f, -100, 0}, {0.0f, 10.0f, 0, 0},
        {-10.0f, 2.5f, -30, 75},
    };
    for (const PlaceCase& c : cases) {
        headless::clear_traced();
        placeSound(0.0f, 0.0f, c.sourceX, c.sourceY, 3.0f, 10.0f, h);
        const std::vector<std::string> e = lines();
        // Exactly two lines, volume before pan; any extra trace line fails the case.
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], "sound_volume " + std::to_string(h) + " " + std::to_string(c.volume))
            << c.sourceX << "," << c.sourceY;
        EXPECT_EQ(e[1], "sound_pan " + std::to_string(h) + " " + std::to_string(c.pan))
            << c.sourceX << "," << c.sourceY;
    }
}

// The player is at 20 and the gunner at 30 with y 5, the same offsets that the placement table
// turns into volume 50 and pan 30. The inactive slot 2 is not placed at all.
TEST_F(PlayerTest, ShipSoundsArePlacedForActiveShipsOnlyAndNeverTheLaserHit) {
    game.shipCount = 2;
    game.player.x = 20.0f;
    spawnAs(game.ships[1], ship_type::GUNNER, 30.0f);
    game.ships[1].y = 5.0f;
    spawnAs(game.ships[2], ship_type::SLOW, 10.0f);
    game.ships[2].active = 0;
    headless::clear_traced();
    updateShipSounds();
    // Slots 1 to 7 of the flying ship, in order (5 and 6 hold no sound for a
    // gunner and are placed all the same); nothing of the waiting ship.
    std::vector<std::string> expected;
    // Each slot gives a volume line and then a pan line, with slots in ascending order.
    for (int s = 1; s <= 7; ++s) {
        expected.push_back("sound_volume " + std::to_string(game.ships[1].sounds[s]) + " 50");
        expected.push_back("sound_pan " + std::to_string(game.ships[1].sounds[s]) + " 30");
    }
    EXPECT_EQ(lines(), expected);
}

// ---- radar ----

TEST_F(PlayerTest, RadarBeepsEveryFifthFrameFromTheSixthWhileAVisibleShipIsInReach) {
    // With a ship one unit from the player, a fresh radar beeps on frames 6, 11, 16 and 21 of 21
    // scans.
    game.player.x = 20.0f;
    spawnAs(game.ships[1], ship_type::SLOW, 21.0f);
    headless::clear_traced();
    std::vector<int> beeps;
    for (int frame = 1; frame <= 21; ++frame) {
        const int before = countOf(playOnce(game.player.radarSound));
        radarScan();
        if (countOf(playOnce(game.player.radarSound)) > before) beeps.push_back(frame);
    }
    EXPECT_EQ(beeps, (std::vector<int>{6, 11, 16, 21}));
}

struct RadarCase {
    int type;
    // This is written onto the ship after spawning, overriding whatever spawnAs set.
    int cloaked;
    float offset;
    int beeps;
    bool waiting = false;   // destroyed, its slot waiting to respawn
};

// A slow ship 1.5 away beeps and one 2.0 away does not, matching the laser's reach. Cloaked
// cloakers and gunners are silent, but uncloaked ones beep. Drifter and heavy ships beep even when
// cloaked. A destroyed ship right under the player is silent.
TEST_F(PlayerTest, RadarIgnoresCloakedGunnersAndCloakersWaitingShipsAndShipsOutOfReach) {
    const RadarCase cases[] = {
        {ship_type::SLOW, 0, 1.5f, 1}, {ship_type::SLOW, 0, 2.0f, 0},
        {ship_type::CLOAKER, 1, 0.0f, 0}, {ship_type::CLOAKER, 0, 0.0f, 1},
        {ship_type::GUNNER, 1, 0.0f, 0}, {ship_type::GUNNER, 0, 0.0f, 1},
        {ship_type::DRIFTER, 1, 0.0f, 1}, {ship_type::HEAVY, 1, 1.0f, 1},
        {ship_type::SLOW, 0, 0.0f, 0, true},
    };
    for (const RadarCase& c : cases) {
        // Each case repeats the fixture's start, so no radar tick or ship state carries over from
        // the previous case.
        bringUp();
        gameInPlay();
        game.player.x = 20.0f;
        spawnAs(game.ships[1], c.type, 20.0f + c.offset);
        game.ships[1].cloaked = c.cloaked;
        if (c.waiting) destroyShip(game.ships[1]);
        // This puts the single scan where the radar can beep, so a zero count means the ship was
        // ignored, not that the timing missed.
        game.radarTick = 5;
        headless::clear_traced();
        radarScan();
        EXPECT_EQ(countOf(playOnce(game.player.radarSound)), c.beeps)
            << "type " << c.type << " cloaked " << c.cloaked << " offset " << c.offset
            << " waiting " << c.waiting;
    }
}
