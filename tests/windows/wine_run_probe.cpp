// A GoogleTest program whose one test does what KESTREL_PROBE says, for the
// test of the runner of the Windows tests (tests/windows/wine_run_test.sh):
// "pass"; "fail"; "exit-in-test", which ends the program from within the
// test with status 0; "fail-at-exit", which passes and then ends the
// program with status 5 after GoogleTest has finished; "before-main:N",
// which ends it with status N before its main, as a program that Wine
// never started looks to the runner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Mode() {
    const char* mode = std::getenv("KESTREL_PROBE");
    return mode ? mode : "";
}

[[maybe_unused]] const bool kSetUp = [] {
    const std::string mode = Mode();
    const std::string before = "before-main:";
    if (mode.compare(0, before.size(), before) == 0) {
        std::exit(std::atoi(mode.c_str() + before.size()));
    }
    if (mode == "fail-at-exit") {
        std::atexit([] { std::_Exit(5); });
    }
    return true;
}();

TEST(Probe, DoesWhatItIsTold) {
    const std::string mode = Mode();
    if (mode == "fail") {
        FAIL() << "told to fail";
    }
    if (mode == "exit-in-test") {
        std::exit(0);
    }
    EXPECT_TRUE(mode == "pass" || mode == "fail-at-exit") << "unknown KESTREL_PROBE: " << mode;
}

}  // namespace
