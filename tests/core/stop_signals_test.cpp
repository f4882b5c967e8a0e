#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/platform.h"

namespace {

struct StopCase {
    const char* name;
    int signal;
};

class StopSignalTest : public ::testing::TestWithParam<StopCase> {};

// Exit codes of the child below.
constexpr int SEEN = 0;
constexpr int SET_BEFORE = 1;
constexpr int NEVER_SEEN = 2;

// A stop signal taken by another thread of the process (SDL's audio thread,
// the route search's) is seen by the frame loop's thread, which reads the
// flag with no other hand-over from the thread that took it. Under
// ThreadSanitizer a flag that is not safe to share that way is reported,
// and the child's exit code is the sanitizer's instead of SEEN.
TEST_P(StopSignalTest, ASignalTakenOnAnotherThreadIsSeenByTheFrameLoop) {
    // In a child: the flag stays raised for the process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallStopSignals();
        if (StopSignalled()) {
            _exit(SET_BEFORE);
        }
        const int signal = GetParam().signal;
        std::thread other([signal] { pthread_kill(pthread_self(), signal); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            seen = StopSignalled();
        }
        other.join();
        _exit(seen ? SEEN : NEVER_SEEN);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), SEEN)
        << "1: the flag was raised before the signal, 2: never seen, "
           "66: ThreadSanitizer reported a race";
}

INSTANTIATE_TEST_SUITE_P(EachSignal, StopSignalTest,
                         testing::Values(StopCase{"SIGINT", SIGINT}, StopCase{"SIGTERM", SIGTERM},
                                         StopCase{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
