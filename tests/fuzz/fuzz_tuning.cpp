// libFuzzer entry point for the tuning loader; the checks are shared with the
// corpus replay test.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = CheckTuningInput(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "tuning check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
