// Linked into the command-line tools only (cmake/windows-build.cmake): their
// standard streams in binary mode, so that a CSV or a key script they print
// is the same bytes as on Linux, with no CR put before each LF.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStreams {
    BinaryStreams() {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};
const BinaryStreams binaryStreams;

}  // namespace
