// Text from the user made safe for the tools' one-line messages.
#include "lib/files/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, EscapesEveryByteThatDoesNotShowAsItself) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain a.png", "plain a.png"},
        {std::string("a\0b\x1b[7m\x7f", 8), "a\\x00b\\x1b[7m\\x7f"},
        {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x90\xa6", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x90\xa6"},
        {"\xef\xbb\xbf"
         "frame",
         "\\xef\\xbb\\xbf"
         "frame"},  // the byte-order mark
        {"\xc2\x9b"
         "7m",
         "\\xc2\\x9b"
         "7m"},  // C1 control: CSI
        {"a\xe2\x80\xae"
         "b",
         "a\\xe2\\x80\\xaeb"},  // right-to-left override
        {"a\xe2\x80\x8b"
         "b",
         "a\\xe2\\x80\\x8bb"},                // zero-width space
        {"\xff\xfe", "\\xff\\xfe"},           // no character at all
        {"\xc3", "\\xc3"},                    // cut short
        {"\xc0\xaf", "\\xc0\\xaf"},           // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\xe2\x86"
         "x",
         "\\xe2\\x86"
         "x"},  // a broken sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    }
}

}  // namespace
