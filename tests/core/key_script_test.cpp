// The key script parser on its own: a read error names its line like every
// other error.
#include "key_script/key_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace {

// Serves text, then fails the way a broken device does: the next read
// throws, which the stream turns into badbit.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::runtime_error("read error"); }

private:
    std::string text_;
};

TEST(KeyScriptParse, ReadErrorNamesTheLineThatCouldNotBeRead) {
    for (auto [text, message] : {std::pair{"", "line 1: cannot read the script"},
                                 {"X\n2 L\n", "line 3: cannot read the script"},
                                 {"X\n# note\n\nK", "line 4: cannot read the script"}}) {
        FailingBuffer buffer(text);
        std::istream in(&buffer);
        KeyScript script;
        std::string error;
        EXPECT_FALSE(ParseKeyScript(in, script, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

// What the trace tool meets when it is given a folder for a script.
TEST(KeyScriptParse, AFolderIsAReadErrorOnLine1) {
    std::ifstream in(testing::TempDir());
    ASSERT_TRUE(in.is_open());
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(in, script, error));
    EXPECT_EQ(error, "line 1: cannot read the script");
}

}  // namespace
