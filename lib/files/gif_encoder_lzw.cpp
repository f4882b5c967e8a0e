// The GIF file written by ourselves, byte for byte as giflib writes it (the
// tests compare the two): where giflib has no build, the Windows one.
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lib/files/gif_encoder.h"

struct GifEncoder {
    std::FILE* file = nullptr;
    int writeError = 0;  // errno of the first write that failed
};

namespace {

bool Write(GifEncoder& encoder, const std::vector<uint8_t>& bytes) {
    errno = 0;
    if (encoder.writeError == 0 &&
        std::fwrite(bytes.data(), 1, bytes.size(), encoder.file) != bytes.size()) {
        encoder.writeError = errno != 0 ? errno : EIO;
    }
    return encoder.writeError == 0;
}

void PutLittle16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// Variable-length LZW codes of 9 to 12 bits for 8-bit pixels, packed from
// the low bit up into data sub-blocks of at most 255 bytes. The code table
// starts again (a clear code) when its last code, 4095, would be taken.
class LzwCoder {
public:
    explicit LzwCoder(std::vector<uint8_t>& out) : out_(out) {}

    void Code(const uint8_t* pixels, size_t count) {
        out_.push_back(PIXEL_BITS);
        Reset();
        Emit(CLEAR);
        if (count == 0) {
            Emit(END);
            Flush();
            return;
        }
        uint32_t current = pixels[0];
        for (size_t i = 1; i < count; ++i) {
            const uint32_t key = current << 8 | pixels[i];
            const auto found = table_.find(key);
            if (found != table_.end()) {
                current = found->second;
                continue;
            }
            Emit(current);
            current = pixels[i];
            if (next_ >= MAX_CODE) {
                Emit(CLEAR);
                Reset();
            } else {
                table_.emplace(key, next_++);
            }
        }
        Emit(current);
        Emit(END);
        Flush();
    }

private:
    static constexpr uint8_t PIXEL_BITS = 8;
    static constexpr uint32_t CLEAR = 1u << PIXEL_BITS;
    static constexpr uint32_t END = CLEAR + 1;
    static constexpr uint32_t MAX_CODE = 4095;

    void Reset() {
        table_.clear();
        next_ = END + 1;
        bits_ = PIXEL_BITS + 1;
        limit_ = 1u << bits_;
    }

    // The code width grows once the next code to be given no longer fits,
    // checked as each code goes out, as the decoder checks as it reads.
    void Emit(uint32_t code) {
        pending_ |= code << pendingBits_;
        pendingBits_ += bits_;
        while (pendingBits_ >= 8) {
            Byte(uint8_t(pending_ & 0xFF));
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
        if (next_ >= limit_ && code <= MAX_CODE) {
            limit_ = 1u << ++bits_;
        }
    }

    void Byte(uint8_t value) {
        block_.push_back(value);
        if (block_.size() == 255) {
            EndBlock();
        }
    }

    void EndBlock() {
        out_.push_back(uint8_t(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }

    void Flush() {
        while (pendingBits_ > 0) {
            Byte(uint8_t(pending_ & 0xFF));
            pending_ >>= 8;
            pendingBits_ = pendingBits_ > 8 ? pendingBits_ - 8 : 0;
        }
        if (!block_.empty()) {
            EndBlock();
        }
        out_.push_back(0);  // the image's data ends
    }

    std::vector<uint8_t>& out_;
    std::unordered_map<uint32_t, uint32_t> table_;
    std::vector<uint8_t> block_;
    uint32_t next_ = 0;
    uint32_t bits_ = 0;
    uint32_t limit_ = 0;
    uint32_t pending_ = 0;
    uint32_t pendingBits_ = 0;
};

std::string WriteFailure(const GifEncoder& encoder) {
    return std::strerror(encoder.writeError != 0 ? encoder.writeError : EIO);
}

}  // namespace

GifEncoder* OpenGifEncoder(std::FILE* file, int32_t width, int32_t height, std::string& error) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        error = "a GIF is 1 to 65535 pixels wide and high";
        return nullptr;
    }
    auto* encoder = new GifEncoder;
    encoder->file = file;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLittle16(out, width);
    PutLittle16(out, height);
    // No global colour map; 8 bits of colour resolution.
    out.insert(out.end(), {0x77, 0, 0});
    out.insert(out.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    out.insert(out.end(), {3, 1, 0, 0, 0});  // loop forever
    if (!Write(*encoder, out)) {
        error = WriteFailure(*encoder);
        delete encoder;
        return nullptr;
    }
    return encoder;
}

bool PutGifImage(GifEncoder& encoder, int32_t left, int32_t top, int32_t width, int32_t height,
                 const GifRgb* colours, const uint8_t* pixels, int32_t delay, int32_t transparent,
                 std::string& error) {
    std::vector<uint8_t> out;
    // The graphic control: left in place (disposal 1), a transparent index.
    out.insert(out.end(), {0x21, 0xF9, 4, 0x05});
    PutLittle16(out, delay);
    out.insert(out.end(), {uint8_t(transparent), 0});
    out.push_back(0x2C);
    PutLittle16(out, left);
    PutLittle16(out, top);
    PutLittle16(out, width);
    PutLittle16(out, height);
    out.push_back(0x87);  // a local map of 256 colours, not interlaced
    for (int32_t i = 0; i < 256; ++i) {
        out.insert(out.end(), {colours[i].red, colours[i].green, colours[i].blue});
    }
    LzwCoder(out).Code(pixels, size_t(width) * size_t(height));
    if (!Write(encoder, out)) {
        error = WriteFailure(encoder);
        return false;
    }
    return true;
}

bool CloseGifEncoder(GifEncoder* encoder, std::string& error) {
    const bool ok = Write(*encoder, {0x3B});
    if (!ok) {
        error = WriteFailure(*encoder);
    }
    delete encoder;
    return ok;
}

void FreeGifEncoder(GifEncoder* encoder) {
    delete encoder;
}
