// Where the running program's file lies: the same on every backend.
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

std::string ProgramFolder() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : self.parent_path().string();
}
