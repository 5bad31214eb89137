// Timing and the network probe on the headless platform's virtual clock.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "runtime/network.h"
#include "runtime/window.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
};

TEST_F(WindowTest, DelaySleepsItsArgumentAndNothingForNegativeValues) {
    struct { int ms; uint32_t advance; } cases[] = {{16, 16}, {1, 1}, {0, 0}, {-1, 0}, {-1000, 0}};
    for (const auto& c : cases) {
        uint32_t before = elapsed_ms();
        delay_ms(c.ms);
        EXPECT_EQ(elapsed_ms() - before, c.advance) << c.ms;
    }
}

TEST_F(WindowTest, ElapsedFollowsThePlatformClock) {
    EXPECT_EQ(elapsed_ms(), headless::now());
    headless::advance(250);
    EXPECT_EQ(elapsed_ms(), headless::now());
}

TEST_F(WindowTest, EventWithNothingPendingReturnsZeroAfterItsTimeout) {
    uint32_t before = elapsed_ms();
    EXPECT_EQ(window_event(1), 0);
    EXPECT_EQ(elapsed_ms() - before, 1u);
    EXPECT_EQ(window_event(0), 0);
    EXPECT_EQ(elapsed_ms() - before, 1u);
}

TEST_F(WindowTest, NetworkProbeFollowsThePlatform) {
    EXPECT_EQ(network_init(), 1);
    network_shutdown();
    headless::set_offline(true);
    EXPECT_EQ(network_init(), 0);
    network_shutdown();
}

}  // namespace
