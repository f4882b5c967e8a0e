/*
 * Reads a script once and plays its runs back as often as wanted, keeping the first
 * SPOOL_MEMORY_RUNS in memory and the rest in a temporary file. Read joins neighbouring runs with
 * the same keys and stores them, Rewind goes to the start, and Next hands out the memory part
 * before the file part. One buffer serves first for writing and then for reading the file, and the
 * first Rewind marks the change.
 */
#include "lib/keys/script_spool.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "lib/files/printable.h"

namespace {

// A run in the file: (count << FRAME_KEY_COUNT | keys) in base-128 digits,
// low first, the high bit set on all but the last; a one-frame line takes
// two bytes.
constexpr size_t SPOOL_FILE_BUFFER = 1 << 16;

// Callers set errno to 0 before the operation, so an old value is not reported as its cause.
std::string Reason() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

}  // namespace

SpooledScript::~SpooledScript() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool SpooledScript::Spill(const ScriptRun& run, std::string& error) {
    if (file_ == nullptr) {
        errno = 0;
        // The file is made only when memory is full, so short scripts need none. tmpfile deletes
        // it when it is closed.
        file_ = std::tmpfile();
        if (file_ == nullptr) {
            error = "cannot keep the script in a temporary file: " + Reason();
            return false;
        }
        fileBuffer_.resize(SPOOL_FILE_BUFFER);
        bufferUsed_ = 0;
    }
    // Room for the longest run: 64 bits in 7-bit digits.
    if (bufferUsed_ + 10 > fileBuffer_.size() && !FlushSpill(error)) {
        return false;
    }
    // One frame of X (bit 16) gives 1 << 9 | 16 = 528, stored as the two bytes 0x90 and 0x04.
    uint64_t value = uint64_t(run.count) << FRAME_KEY_COUNT | run.keys;
    do {
        fileBuffer_[bufferUsed_++] = (unsigned char)((value & 0x7f) | (value > 0x7f ? 0x80 : 0));
        value >>= 7;
    } while (value != 0);
    return true;
}

bool SpooledScript::FlushSpill(std::string& error) {
    errno = 0;
    if (std::fwrite(fileBuffer_.data(), 1, bufferUsed_, file_) != bufferUsed_) {
        error = "cannot write the script's temporary file: " + Reason();
        return false;
    }
    bufferUsed_ = 0;
    return true;
}

// While reading, bufferUsed_ is the next byte to take and bufferFilled_ the end of what was
// loaded; when they meet, the next block is fetched. A run may therefore cross from one block into
// another.
bool SpooledScript::NextByte(int& byte, std::string& error) {
    if (bufferUsed_ == bufferFilled_) {
        errno = 0;
        bufferFilled_ = std::fread(fileBuffer_.data(), 1, fileBuffer_.size(), file_);
        bufferUsed_ = 0;
        if (bufferFilled_ == 0) {
            error = "cannot read back the script's temporary file: " +
                    (std::ferror(file_) ? Reason() : std::string("it was cut short"));
            return false;
        }
    }
    byte = fileBuffer_[bufferUsed_++];
    return true;
}

// Starts by dropping the former script and its file, so one object can read several scripts in
// turn. The frame total is set only after the whole script was read.
bool SpooledScript::Read(std::istream& in, std::string& error) {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    memory_.clear();
    frames_ = runs_ = played_ = 0;
    reading_ = false;
    KeyScriptReader reader(in);
    // A count of 0 means that no run is waiting. A run is held back until one with other keys
    // arrives, so the lines "2 X" and "3 X" are stored as a single run of 5.
    ScriptRun pending{0, 0};
    auto keep = [&](const ScriptRun& run) {
        ++runs_;
        // Memory does not shrink while reading, so once it is full all later runs go to the file
        // and the order is kept.
        if (memory_.size() < SPOOL_MEMORY_RUNS) {
            memory_.push_back(run);
            return true;
        }
        return Spill(run, error);
    };
    for (ScriptRun run{};;) {
        const KeyScriptReader::Step step = reader.Next(run, error);
        if (step == KeyScriptReader::Step::FAILED) {
            return false;
        }
        if (step == KeyScriptReader::Step::END) {
            break;
        }
        if (pending.count > 0 && run.keys == pending.keys) {
            pending.count += run.count;  // the reader holds the total within bounds
            continue;
        }
        if (pending.count > 0 && !keep(pending)) {
            return false;
        }
        pending = run;
    }
    // The last run has no successor to push it out, so it is stored here. An empty script stores
    // nothing.
    if (pending.count > 0 && !keep(pending)) {
        return false;
    }
    frames_ = reader.frames();
    return Rewind(error);
}

bool SpooledScript::ReadFile(const std::string& path, std::string& error) {
    const std::string shown = "'" + Printable(path) + "'";
    std::ifstream in;
    if (std::string reason; !OpenForReading(path, in, reason)) {
        error = "cannot read script " + shown + ": " + reason;
        return false;
    }
    if (!Read(in, error)) {
        error = "script " + shown + ", " + error;
        return false;
    }
    return true;
}

bool SpooledScript::Rewind(std::string& error) {
    played_ = 0;
    if (file_ == nullptr) {
        return true;
    }
    // The first rewind ends the writing: what is still in the buffer goes
    // to the file before it is read.
    if (!reading_ && !FlushSpill(error)) {
        return false;
    }
    // Keeps later rewinds from flushing again, when the buffer holds bytes that were read.
    reading_ = true;
    bufferUsed_ = bufferFilled_ = 0;
    errno = 0;
    // C requires a flush or a seek between writing and reading the same stream. The flush can also
    // reveal a write error that fwrite did not.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        error = "cannot read back the script's temporary file: " + Reason();
        return false;
    }
    return true;
}

// Returns false both at the end and on failure. Only a failure sets error; at the end it is left
// as it was. Rewind must come before each new pass.
bool SpooledScript::Next(ScriptRun& run, std::string& error) {
    if (played_ >= runs_) {
        return false;
    }
    if (size_t(played_) < memory_.size()) {
        run = memory_[size_t(played_++)];
        return true;
    }
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        int byte = 0;
        if (!NextByte(byte, error)) {
            return false;
        }
        // Nine digits, at shifts 0 to 56, hold 63 bits, far more than a run within the frame limit
        // needs. The check also stops the loop on bytes that never end a number, before the shift
        // grows too wide.
        if (shift > 56) {
            error = "cannot read back the script's temporary file: it is damaged";
            return false;
        }
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    // Undoes the packing in Spill: 528 gives count 1 and keys 16.
    run = {int64_t(value >> FRAME_KEY_COUNT), FrameKeys(value & FRAME_KEYS_ALL)};
    ++played_;
    return true;
}

// Capacities are counted, not sizes, because memory reserved but unused is held as well.
size_t SpooledScript::HeldBytes() const {
    return memory_.capacity() * sizeof(ScriptRun) + fileBuffer_.capacity() + sizeof(*this);
}
