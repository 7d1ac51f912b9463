// Stop requests held back while worker threads start: the workers never take one, so it
// reaches the thread that polls for it; the starting thread gets its own mask back.
#include "platform/interrupt.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <thread>

namespace parcelo::platform {
namespace {

// Which of the stop requests (SIGINT, SIGTERM, SIGHUP) the calling thread blocks.
using TBlocked = std::array<bool, 3>;

TBlocked BlockedHere() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return {sigismember(&mask, SIGINT) == 1, sigismember(&mask, SIGTERM) == 1,
            sigismember(&mask, SIGHUP) == 1};
}

TBlocked BlockedInNewThread() {
    TBlocked blocked{};
    std::thread worker([&] { blocked = BlockedHere(); });
    worker.join();
    return blocked;
}

TEST(InterruptsHeldBackTest, ThreadsStartedMeanwhileNeverTakeARequest) {
    const TBlocked before = BlockedHere();
    TBlocked inWorker{};
    {
        const TInterruptsHeldBack heldBack;
        inWorker = BlockedInNewThread();
    }
    EXPECT_EQ(inWorker, (TBlocked{true, true, true}));
    EXPECT_EQ(BlockedHere(), before);
    EXPECT_EQ(BlockedInNewThread(), before);
}

// A request the caller held back already stays held back afterwards.
TEST(InterruptsHeldBackTest, TheCallersOwnMaskComesBack) {
    sigset_t hup, previous;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hup, &previous);
    const TBlocked before = BlockedHere();
    { const TInterruptsHeldBack heldBack; }
    const TBlocked after = BlockedHere();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_TRUE(before[2]);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace parcelo::platform
