// Decodes an MP3 with libmpg123, gapless (the encoder's delay and padding
// cut off as its LAME header says), into raw 16-bit PCM: the music the
// Windows backend's ACM decoding must give, sample for sample.
//   kestrel-mp3-reference FILE.mp3 OUT.s16
#include <mpg123.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-mp3-reference FILE.mp3 OUT.s16\n");
        return 2;
    }
    mpg123_init();
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (decoder == nullptr) {
        return 1;
    }
    mpg123_param(decoder, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(decoder, argv[1]) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) {
        std::fprintf(stderr, "kestrel-mp3-reference: cannot decode %s\n", argv[1]);
        return 1;
    }
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, MPG123_ENC_SIGNED_16);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        return 1;
    }
    unsigned char buffer[65536];
    size_t got = 0;
    int result = MPG123_OK;
    do {
        result = mpg123_read(decoder, buffer, sizeof buffer, &got);
        std::fwrite(buffer, 1, got, out);
    } while (result == MPG123_OK);
    const bool ok = result == MPG123_DONE && std::fclose(out) == 0;
    mpg123_delete(decoder);
    return ok ? 0 : 1;
}
