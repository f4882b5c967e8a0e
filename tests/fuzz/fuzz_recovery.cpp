// libFuzzer entry point for the lab's recovery reader; the checks are shared with the
// corpus replay test.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = CheckRecoveryInput(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "recovery check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
