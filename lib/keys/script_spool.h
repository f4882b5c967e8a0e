// A key script checked whole before its first frame is played, then played
// in order, in a memory that does not grow with the script: its first runs
// are kept in memory, the rest packed into an anonymous temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "lib/keys/key_script.h"

// Runs kept in memory before the rest goes to the temporary file: the
// scripts people write, and the golden ones, never need it.
constexpr size_t SPOOL_MEMORY_RUNS = 4096;

class SpooledScript {
public:
    SpooledScript() = default;
    SpooledScript(const SpooledScript&) = delete;
    SpooledScript& operator=(const SpooledScript&) = delete;
    ~SpooledScript();

    // Reads and checks the whole script, with ParseKeyScript's messages;
    // consecutive lines of the same keys become one run.
    bool Read(std::istream& in, std::string& error);
    // Read() from the file at path, with ReadKeyScriptFile's messages.
    bool ReadFile(const std::string& path, std::string& error);

    int64_t frames() const { return frames_; }
    int64_t runs() const { return runs_; }

    // The next run, from the first after Read() or Rewind(); false at the
    // end, or with error set when the temporary file cannot be read back.
    bool Next(ScriptRun& run, std::string& error);
    // Plays from the first run again; false with error when the temporary
    // file cannot be gone back to.
    bool Rewind(std::string& error);

    // The bytes this script holds in memory, whatever its length: the runs
    // kept and the temporary file's buffer.
    size_t HeldBytes() const;

private:
    bool Spill(const ScriptRun& run, std::string& error);
    bool FlushSpill(std::string& error);
    bool NextByte(int& byte, std::string& error);

    std::vector<ScriptRun> memory_;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> fileBuffer_;  // bytes to write, or read and not yet used
    size_t bufferUsed_ = 0;                  // writing: bytes in it; reading: bytes used
    size_t bufferFilled_ = 0;                // reading: bytes in it
    bool reading_ = false;                   // the writing has ended
    int64_t frames_ = 0;
    int64_t runs_ = 0;
    int64_t played_ = 0;  // runs given by Next()
};
