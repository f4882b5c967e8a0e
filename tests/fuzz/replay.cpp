// Replays stored fuzz inputs through the same checks as the fuzz targets,
// without libFuzzer, so the plain build and its tests need no clang.
//   kestrel-fuzz-replay bitmap|script|tuning|recovery PATH...
// Each PATH is an input file or a folder of them. Fails when a check fails
// or when there is no input at all.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/checks.h"

namespace fs = std::filesystem;

namespace {

bool ReadInput(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    std::string (*check)(const uint8_t*, size_t) = nullptr;
    if (kind == "bitmap") {
        check = CheckBitmapInput;
    } else if (kind == "script") {
        check = CheckScriptInput;
    } else if (kind == "tuning") {
        check = CheckTuningInput;
    } else if (kind == "recovery") {
        check = CheckRecoveryInput;
    } else {
        std::fprintf(stderr, "usage: kestrel-fuzz-replay bitmap|script|tuning|recovery PATH...\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code failed;
        if (fs::is_directory(path, failed)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path, failed)) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else {
            inputs.push_back(path);
        }
        if (failed) {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[i], failed.message().c_str());
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    int failures = 0;
    std::vector<uint8_t> bytes;
    for (const fs::path& input : inputs) {
        if (!ReadInput(input, bytes)) {
            std::printf("FAIL %s: cannot read it\n", input.c_str());
            ++failures;
            continue;
        }
        // An exact-size copy, so the sanitizer build catches a read past the end.
        const std::vector<uint8_t> exact(bytes);
        const std::string failure = check(exact.data(), exact.size());
        if (!failure.empty()) {
            std::printf("FAIL %s: %s\n", input.c_str(), failure.c_str());
            ++failures;
        }
    }
    std::printf("%s: %zu inputs replayed, %d failed\n", kind.c_str(), inputs.size(), failures);
    return failures == 0 ? 0 : 1;
}
