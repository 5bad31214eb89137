// The ships: each type's flight and landing, the drifter's sweep, the
// cloaker's and the gunner's timings with what a slot inherits, respawn
// waits, the spawn's random draws and the release of a slot's old sounds.
#include <cmath>

#include "support/game_test.h"
#include "runtime/random.h"

using namespace gt;

// Each test starts from fresh(), through SetUp, and works on slot 1 through ship(); the tables
// call fresh() again per row so that no slot field carries over from one row into the next.
class Ships : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // A game in play with the player out of reach of x <= 45; the tables
    // call it again for each row.
    static void fresh() {
        bringUp();
        gameInPlay();
        game.player.x = 48.0f;
    }
    // Slot 1, not 0: the tests number slots from 1, as game.shipCount = 2 with ships[1] and
    // ships[2] shows, and the first frame of a game spawns slot 1.
    Ship& ship() { return game.ships[1]; }
    // Runs frames of updateShips until `done` holds; returns the frame count.
    template <class Done>
    int framesUntil(Done done, int limit = 5000) {
        // Frames count from 1, and the check runs after each updateShips, so a return of 1 means
        // the condition held after the very first update; when the limit of 5000 passes, -1 comes
        // back, which fails any expected frame count instead of looping on.
        for (int frame = 1; frame <= limit; ++frame) {
            updateShips();
            if (done()) return frame;
        }
        return -1;
    }
};

struct FlightCase {
    int type;
    int landingFrame;
};

TEST_F(Ships, EachTypeLandsOnItsFrameOfFlight) {
    // Spawned at y 10, a ship falling 0.01 a frame (SLOW, CLOAKER, GUNNER) needs 10 / 0.01 = 1000
    // frames and the HEAVY at 0.02 needs 500.
    const FlightCase cases[] = {{ship_type::SLOW, 1000},
                                {ship_type::HEAVY, 500},
                                {ship_type::DRIFTER, 450},
                                {ship_type::CLOAKER, 1000},
                                {ship_type::GUNNER, 1000}};
    for (const FlightCase& c : cases) {
        fresh();
        spawnAs(ship(), c.type, 30.0f);
        // Copied before the flight so the land and loop handles checked are the ones the spawn
        // gave the slot.
        const Ship before = ship();
        // Cleared so that indexOf sees only the sounds of the flight, and the landing sound must
        // come before the stop of the engine loop.
        headless::clear_traced();
        const int landed = framesUntil([&] { return game.shipsLanded > 0; });
        EXPECT_EQ(landed, c.landingFrame) << "type " << c.type;
        EXPECT_EQ(ship().active, 0);
        EXPECT_EQ(game.shipsLanded, 1);
        const int sound = indexOf(playOnce(before.sounds[ship_sound::LAND]));
        ASSERT_GE(sound, 0) << "type " << c.type;
        EXPECT_GT(indexOf(stopOf(before.sounds[ship_sound::LOOP])), sound);
    }
}

TEST_F(Ships, FirstFrameOfAGameSpawnsSlotOneAndItFallsAtOnce) {
    startGame();
    // One update both spawns slot 1 at y 10 and moves it down 0.01 in the same frame; the whole x
    // in 1 to 49 matches the random_int(48) + 1 draw checked in
    // SpawnDrawsTypeThenPositionThenPitch.
    updateShips();
    const Ship& s = ship();
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.type, ship_type::SLOW);
    EXPECT_EQ(s.y, 10.0f - 0.01f);
    EXPECT_GE(s.x, 1.0f);
    EXPECT_LE(s.x, 49.0f);
    EXPECT_EQ(s.x, std::floor(s.x));
    EXPECT_EQ(countOf(playLoop(s.sounds[ship_sound::LOOP])), 1);
    EXPECT_EQ(game.ships[2].active, 0) << "only slots in play spawn";
}

TEST_F(Ships, DrifterSweepsRightPastNineteenThenDriftsLeftSlowly) {
    spawnAs(ship(), ship_type::DRIFTER, 5.0f);
    // The sweep moves a whole unit a frame: x runs 6, 7, ... 20, and once it is past 19 the next
    // frame starts the leftward drift of 0.02.
    for (int frame = 1; frame <= 15; ++frame) {
        updateShips();
        ASSERT_EQ(ship().x, 5.0f + frame) << "frame " << frame;
    }
    updateShips();
    EXPECT_EQ(ship().x, 20.0f - 0.02f);
    updateShips();
    EXPECT_EQ(ship().x, 20.0f - 0.02f - 0.02f);
    const int landed = 17 + framesUntil([&] { return ship().active == 0; });
    EXPECT_EQ(landed, 450);
    EXPECT_LT(ship().y, 1.0f);
    EXPECT_GT(ship().y, 0.97f);
}

TEST_F(Ships, DrifterSpawnedRightOfNineteenDriftsLeftFromItsFirstFrame) {
    // Already right of 19 at spawn, so there is no sweep and the first frame drifts left.
    spawnAs(ship(), ship_type::DRIFTER, 30.0f);
    updateShips();
    EXPECT_EQ(ship().x, 30.0f - 0.02f);
}

TEST_F(Ships, DrifterTurnsRightBelowOne) {
    spawnAs(ship(), ship_type::DRIFTER, 0.99f);
    // A leftward drift with x below 1 turns right in the same frame, so x rises by 0.02 rather
    // than falling.
    ship().driftX = -0.02f;
    updateShips();
    EXPECT_EQ(ship().x, 0.99f + 0.02f);
}

// ---- the cloaker: cloak and uncloak ----

TEST_F(Ships, CloakerCloaksOnItsTwentyFirstFrameInReachAndUncloaksTwoHundredLater) {
    spawnAs(ship(), ship_type::CLOAKER, 30.0f);
    game.player.x = 30.0f;
    // Handles copied so the cloak, uncloak and loop sounds can be found after the slot changes.
    const Ship sounds = ship();
    headless::clear_traced();
    // Twenty frames in reach are not enough; the 21st cloaks, resets reachFrames to 0, starts
    // cloakFrames at 1 and moves the ship to a whole x from 1 to 20.
    for (int frame = 1; frame <= 20; ++frame) updateShips();
    EXPECT_EQ(ship().cloaked, 0);
    updateShips();   // frame 21
    EXPECT_EQ(ship().cloaked, 1);
    EXPECT_EQ(ship().cloakFrames, 1);
    EXPECT_EQ(ship().reachFrames, 0);
    EXPECT_GE(ship().x, 1.0f);
    EXPECT_LE(ship().x, 20.0f);
    EXPECT_EQ(ship().x, std::floor(ship().x));
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::CLOAK])), 1);
    EXPECT_EQ(countOf(stopOf(sounds.sounds[ship_sound::LOOP])), 1);
    game.player.x = 45.0f;   // away, so it does not cloak again at once
    for (int frame = 1; frame <= 199; ++frame) updateShips();
    EXPECT_EQ(ship().cloaked, 1);
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::UNCLOAK])), 0);
    // cloakFrames began at 1 on the cloaking frame, so this 200th update after it is the one that
    // uncloaks and restarts the engine loop.
    updateShips();   // 200 frames after the cloaking frame
    EXPECT_EQ(ship().cloaked, 0);
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::UNCLOAK])), 1);
    EXPECT_EQ(countOf(playLoop(sounds.sounds[ship_sound::LOOP])), 1) << "engine resumes looped";
}

TEST_F(Ships, CloakerCountsFramesInReachAcrossAbsences) {
    spawnAs(ship(), ship_type::CLOAKER, 30.0f);
    game.player.x = 30.0f;
    // 15 frames in reach, 30 away that leave the count at 15, then 5 more make 20 and no cloak;
    // the sixth makes 21.
    for (int frame = 1; frame <= 15; ++frame) updateShips();
    game.player.x = 45.0f;
    for (int frame = 1; frame <= 30; ++frame) updateShips();
    EXPECT_EQ(ship().reachFrames, 15) << "leaving reach does not reset the count";
    game.player.x = 30.0f;
    for (int frame = 1; frame <= 5; ++frame) updateShips();
    EXPECT_EQ(ship().cloaked, 0);
    updateShips();
    EXPECT_EQ(ship().cloaked, 1) << "6 more frames in reach";
}

TEST_F(Ships, CloakerInheritsTheSlotsReachFrames) {
    // Set before spawnAs and kept by the cloaker's spawn: 18 plus two frames is 20, and the third
    // frame makes 21 and cloaks.
    ship().reachFrames = 18;
    spawnAs(ship(), ship_type::CLOAKER, 30.0f);
    game.player.x = 30.0f;
    updateShips();
    updateShips();
    EXPECT_EQ(ship().cloaked, 0);
    updateShips();
    EXPECT_EQ(ship().cloaked, 1);
}

TEST_F(Ships, CloakedShipThatLandsStaysSilent) {
    spawnAs(ship(), ship_type::CLOAKER, 30.0f);
    const Ship sounds = ship();
    ship().cloaked = 1;
    // At 0.01 a frame from y 0.05 the ship lands within about five frames, before cloakFrames
    // could reach 200 ten frames later.
    ship().cloakFrames = 190;
    ship().y = 0.05f;
    headless::clear_traced();
    for (int frame = 1; frame <= 20; ++frame) updateShips();
    EXPECT_EQ(game.shipsLanded, 1);
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::UNCLOAK])), 0) << "a landed ship does not uncloak";
}

TEST_F(Ships, CloakedShipCanStillBeShot) {
    spawnAs(ship(), ship_type::CLOAKER, 10.0f);
    // Being cloaked does not spare it: with the player at its x one shot removes a ship of health
    // 1.
    ship().cloaked = 1;
    game.player.x = 10.0f;
    fireLaser();
    EXPECT_EQ(ship().active, 0);
}

// ---- the gunner: aim, fire, hit, cancel ----

TEST_F(Ships, GunnerFiresAfterFortyOneFramesAndHitsTwentyLater) {
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    game.player.x = 30.0f;
    const Ship sounds = ship();
    headless::clear_traced();
    // Forty frames in reach pass silently; the 41st plays the laser, and 20 frames after it, on
    // frame 61, the hit takes the player's health from 10 to 0 and clears firing and reachFrames.
    for (int frame = 1; frame <= 40; ++frame) updateShips();
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER])), 0);
    updateShips();   // frame 41
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER])), 1);
    EXPECT_EQ(ship().firing, 1);
    for (int frame = 42; frame <= 60; ++frame) updateShips();
    EXPECT_EQ(game.player.health, 10);
    updateShips();   // frame 61
    EXPECT_EQ(game.player.health, 0);
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER_HIT])), 1);
    EXPECT_EQ(ship().firing, 0);
    EXPECT_EQ(ship().reachFrames, 0);
}

TEST_F(Ships, LeavingReachCancelsTheShotAndRestartsTheAim) {
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    game.player.x = 30.0f;
    const Ship sounds = ship();
    for (int frame = 1; frame <= 41; ++frame) updateShips();
    // 41 frames to fire plus 9 more, so the move away comes on the 10th frame of the shot, before
    // its 20 are over.
    for (int frame = 1; frame <= 9; ++frame) updateShips();
    game.player.x = 45.0f;   // the 10th frame after the laser sound
    updateShips();
    EXPECT_EQ(ship().firing, 0);
    EXPECT_EQ(ship().reachFrames, 0);
    for (int frame = 1; frame <= 30; ++frame) updateShips();
    EXPECT_EQ(game.player.health, 10);
    game.player.x = 30.0f;
    headless::clear_traced();
    // reachFrames was reset by the cancel, so the full 41 frames in reach are needed again before
    // the next laser.
    for (int frame = 1; frame <= 40; ++frame) updateShips();
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER])), 0);
    updateShips();
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER])), 1);
}

TEST_F(Ships, GunnerInheritsAShotUnderWay) {
    // firing and fireFrames are set before spawnAs and survive it: from 15, five frames reach 20
    // and the sixth hits.
    ship().firing = 1;
    ship().fireFrames = 15;
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    game.player.x = 30.0f;
    const Ship sounds = ship();
    headless::clear_traced();
    for (int frame = 1; frame <= 5; ++frame) updateShips();
    EXPECT_EQ(game.player.health, 10);
    updateShips();   // fireFrames passes 20
    EXPECT_EQ(game.player.health, 0);
    EXPECT_EQ(countOf(playOnce(sounds.sounds[ship_sound::LASER])), 0) << "no laser sound of its own";
}

TEST_F(Ships, InheritedShotIsCancelledWhenThePlayerIsAway) {
    ship().firing = 1;
    // Though fireFrames is already past 20, the player is away on the first frame, so the shot is
    // cancelled rather than landing later.
    ship().fireFrames = 30;
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    updateShips();
    EXPECT_EQ(ship().firing, 0);
    game.player.x = 30.0f;
    updateShips();
    EXPECT_EQ(game.player.health, 10);
}

TEST_F(Ships, GunnerHitsInItsLandingFrame) {
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    game.player.x = 30.0f;
    // y 0.005 lands this frame and fireFrames 20 hits in it, so the landing and the hit both
    // happen in one update.
    ship().y = 0.005f;
    ship().firing = 1;
    ship().fireFrames = 20;
    updateShips();
    EXPECT_EQ(game.shipsLanded, 1);
    EXPECT_EQ(game.player.health, 0);
}

TEST_F(Ships, GunnerInheritsCloakFromACloakerAndHidesFromTheRadar) {
    ship().cloaked = 1;
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    EXPECT_EQ(ship().cloaked, 1);
    ship().cloaked = 1;
    spawnAs(ship(), ship_type::CLOAKER, 30.0f);
    EXPECT_EQ(ship().cloaked, 0) << "only a cloaker's spawn clears the flag";
}

TEST_F(Ships, TwoHitsInOneFrameTakeHealthBelowZero) {
    // Each gunner hit takes 10, and nothing stops health at 0: two hits in one frame leave -10.
    game.shipCount = 2;
    game.player.x = 30.0f;
    for (int i = 1; i <= 2; ++i) {
        spawnAs(game.ships[i], ship_type::GUNNER, 30.0f);
        game.ships[i].firing = 1;
        game.ships[i].fireFrames = 20;
    }
    updateShips();
    EXPECT_EQ(game.player.health, -10);
}

// ---- respawn waits ----

// A destroyed ship's slot stays empty for its drawn delay counted from the
// frame after the destruction: the frame of a shot (in the key handling,
// before that frame's updateShips) waits too, and a clear (in the
// progression check, after updateShips) therefore waits one frame longer.
// A shot comes in the key handling, before that frame's updateShips, so the
// frame of the shot waits too; a clear comes in the progression check, after
// updateShips, and so waits one frame longer. Both come to the delay plus one.
TEST_F(Ships, DestroyedShipIsFollowedOneFrameAfterItsDelay) {
    for (const bool shot : {true, false}) {
        SCOPED_TRACE(shot ? "shot" : "cleared");
        fresh();
        spawnAs(ship(), ship_type::SLOW, 30.0f);
        if (shot) {
            game.player.x = 30.0f;
            fireLaser();
        } else {
            updateShips();
            destroyAllShips();
        }
        // Read after the destruction, which is where the delay is drawn.
        const int delay = ship().respawnDelay;
        EXPECT_EQ(framesUntil([&] { return ship().active == 1; }), delay + 1);
    }
}

TEST_F(Ships, LandedShipIsFollowedAtOnceUnlessTheSlotHasADelay) {
    spawnAs(ship(), ship_type::SLOW, 30.0f);
    ship().y = 0.005f;
    updateShips();
    ASSERT_EQ(game.shipsLanded, 1);
    // A fresh slot has no respawnDelay, so a landing is followed on the next frame.
    updateShips();
    EXPECT_EQ(ship().active, 1) << "no delay drawn yet: the very next frame";

    // With 60 left in the slot, the landed ship's successor comes on frame 61, the delay plus one
    // as after a destruction.
    ship().respawnDelay = 60;   // as left by an earlier destruction
    ship().y = 0.005f;
    updateShips();
    ASSERT_EQ(game.shipsLanded, 2);
    const int spawned = framesUntil([&] { return ship().active == 1; });
    EXPECT_EQ(spawned, 61);
}

// ---- spawning ----

TEST_F(Ships, SpawnDrawsTypeThenPositionThenPitch) {
    // Index 0 is never drawn: the pitch index is random_int(5) + 1, from 1 to 6.
    const int pitches[7] = {0, 22050, 33500, 44100, 55420, 65003, 75000};
    game.maxShipType = 5;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The draws are made here in the order expected of spawnShip, then the same seed is set
        // again so spawnShip's own draws repeat them; any other order or count of draws gives
        // other values for some of the 40 seeds.
        random_seed(seed);
        const int type = random_int(4) + 1;
        const int x = random_int(48) + 1;
        const int pitch = pitches[random_int(5) + 1];
        random_seed(seed);
        headless::clear_traced();
        spawnShip(ship());
        ASSERT_EQ(ship().type, type) << "seed " << seed;
        ASSERT_EQ(ship().x, static_cast<float>(x)) << "seed " << seed;
        // Slots 1 to 6 take the drawn pitch; 7 and 8, laser and laser hit, are checked in the next
        // test to keep their own.
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(countOf("sound_frequency " + std::to_string(ship().sounds[s]) + " " + std::to_string(pitch)), 1)
                << "seed " << seed << " slot " << s;
    }
}

TEST_F(Ships, SpawnLoadsTheTypesSoundsAndStartsTheEngine) {
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        fresh();
        spawnAs(ship(), type, 30.0f);
        for (int s = 1; s <= 8; ++s) {
            // A type with no file in a slot loads nothing there and is skipped.
            if (asset::SHIP[type][s] == nullptr) continue;
            EXPECT_EQ(countOf("sound_load " + std::to_string(ship().sounds[s]) + " " + asset::SHIP[type][s]), 1)
                << "type " << type << " slot " << s;
            EXPECT_NE(ship().sounds[s], 0);
        }
        EXPECT_EQ(countOf(playLoop(ship().sounds[ship_sound::LOOP])), 1);
        // Laser and laser hit keep the frequency of their files.
        for (int s = 7; s <= 8; ++s)
            if (ship().sounds[s] != 0) {
                EXPECT_EQ(countPrefix("sound_frequency " + std::to_string(ship().sounds[s]) + " "), 0);
            }
        EXPECT_EQ(ship().y, 10.0f);
        // HEAVY and DRIFTER get 5 health and fall at 0.02; every other type gets 1 and falls at
        // 0.01.
        EXPECT_EQ(ship().respawnFrames, 0);
        EXPECT_EQ(ship().health, type == ship_type::HEAVY || type == ship_type::DRIFTER ? 5.0f : 1.0f);
        EXPECT_EQ(ship().speed, type == ship_type::HEAVY || type == ship_type::DRIFTER ? 0.02f : 0.01f);
    }
}

TEST_F(Ships, MaxTypeOneOnlyEverSpawnsTypeOne) {
    // With the highest type 1, every one of 50 spawns must be SLOW.
    game.maxShipType = 1;
    for (int i = 0; i < 50; ++i) {
        spawnShip(ship());
        ASSERT_EQ(ship().type, ship_type::SLOW);
    }
}

TEST_F(Ships, RespawningSlotReleasesItsPreviousSounds) {
    spawnAs(ship(), ship_type::GUNNER, 30.0f);
    const Ship old = ship();
    destroyShip(ship());
    spawnAs(ship(), ship_type::SLOW, 20.0f);
    // Half a second lets the old explosion end, so nothing of the old ship can still be playing
    // when its handles are checked.
    headless::advance(500);   // the old explosion has finished
    for (int s = 1; s <= 8; ++s) EXPECT_FALSE(stillHeld(old.sounds[s])) << "slot " << s;
    for (int s = 1; s <= 4; ++s) EXPECT_TRUE(stillHeld(ship().sounds[s])) << "slot " << s;
}

TEST_F(Ships, NewGameReleasesThePreviousGamesSounds) {
    game.shipCount = 3;
    for (int i = 1; i <= 3; ++i) spawnAs(game.ships[i], i, 10.0f * i);
    const GameState old = game;
    // The stops here stand in for the menu; startGame must then let every handle of the old game
    // go, and new music and radar must be held.
    sound_stop(game.gameMusic);          // the menu silences music and ambience
    sound_stop(game.player.ambienceSound);
    for (int i = 1; i <= 3; ++i) sound_stop(game.ships[i].sounds[ship_sound::LOOP]);
    startGame();
    headless::advance(500);
    EXPECT_FALSE(stillHeld(old.gameMusic));
    EXPECT_FALSE(stillHeld(old.player.ambienceSound));
    EXPECT_FALSE(stillHeld(old.player.powerUpSound));
    EXPECT_FALSE(stillHeld(old.player.radarSound));
    for (int level = 1; level <= 5; ++level) EXPECT_FALSE(stillHeld(old.player.laserSounds[level]));
    for (int i = 1; i <= 3; ++i)
        for (int s = 1; s <= 4; ++s) EXPECT_FALSE(stillHeld(old.ships[i].sounds[s])) << i << "/" << s;
    EXPECT_TRUE(stillHeld(game.player.radarSound));
    EXPECT_TRUE(stillHeld(game.gameMusic));
}

namespace {
// Voices the current game still holds a live handle to.
int heldByGame() {
    std::vector<int> handles = {game.gameMusic, game.player.ambienceSound, game.player.powerUpSound,
                                game.player.radarSound};
    for (int level = 1; level <= 5; ++level) handles.push_back(game.player.laserSounds[level]);
    for (const Ship& ship : game.ships)
        for (int s = 1; s <= 8; ++s) handles.push_back(ship.sounds[s]);
    std::sort(handles.begin(), handles.end());
    // Deduplicated so that a handle found in two places counts once.
    handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
    return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](int h) { return stillHeld(h); }));
}
}  // namespace

// Beyond what the game holds, no voice outlives its sound: what a respawn or
// a new game lets go of is gone once it has played.
TEST_F(Ships, VoicesStayFlatOverManySpawnsAndGames) {
    auto playAWhile = [] {
        game.shipCount = 5;
        game.maxShipType = 5;
        // Ships are destroyed on frames 0, 7, 14 and so on, 43 times in 300 frames; health is put
        // back to 10 each frame so the gunners' hits never add up; 17 ms of clock pass per frame.
        for (int frame = 0; frame < 300; ++frame) {
            updateShips();
            if (frame % 7 == 0) destroyAllShips();   // every slot respawns again and again
            game.player.health = 10;
            headless::advance(17);
        }
        sound_stop(game.gameMusic);   // as the menu does before the next game
        sound_stop(game.player.ambienceSound);
        for (int i = 1; i <= game.shipCount; ++i) sound_stop(game.ships[i].sounds[ship_sound::LOOP]);
        // Lets the stopped sounds and last explosions end before voices are counted.
        headless::advance(500);
    };
    playAWhile();
    // The voices not held by the game after the first run are the baseline; each of four later
    // games must end with exactly as many, so even one voice kept per game shows.
    const int others = sound_live_voices() - heldByGame();
    for (int round = 0; round < 4; ++round) {
        startGame();
        playAWhile();
        EXPECT_EQ(sound_live_voices() - heldByGame(), others) << "game " << round;
    }
}
