// The output file on the Windows file calls, under Wine: written beside the
// target and renamed over it only when complete, what exists and is not a
// regular file refused, nothing left behind on a failure.
#include "lib/files/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own, named after the running test, and compares the folder's
// whole listing with what should be there, so a leftover temporary file fails it as surely as a
// missing target. The tests of complete writes go through Write, which takes an OutputFile through
// PrepareOutput, OpenOutput and CommitOutput in that order. The others call single steps, to stop
// part way with DiscardOutput or to see a refusal and its reason.
class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kestrel-output-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left files here, which would show up in
        // Listing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Names the entries directly in dir, folders included but not their contents. A set, because
    // directory_iterator gives no fixed order.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Binary, so that line ends are compared as the bytes on disk. A file that cannot be opened
    // reads as an empty string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Writes text to path the way the tools do; the reason when it fails.
    static bool Write(const std::string& path, const std::string& text, std::string* reason) {
        OutputFile file{path};
        if (!PrepareOutput(file, *reason)) {
            return false;
        }
        std::FILE* out = OpenOutput(file);
        if (out == nullptr) {
            DiscardOutput(file);
            *reason = "cannot open";
            return false;
        }
        std::fputs(text.c_str(), out);
        // Closing flushes the buffered text, so it must come before the commit puts the file under
        // its final name.
        std::fclose(out);
        return CommitOutput(file, *reason);
    }

    fs::path dir;
};

TEST_F(OutputFileTest, ANewFileAppearsWhole) {
    std::string reason;
    ASSERT_TRUE(Write((dir / "new.keys").string(), "3 X\n", &reason)) << reason;
    EXPECT_EQ(Read(dir / "new.keys"), "3 X\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"new.keys"});
}

TEST_F(OutputFileTest, AnExistingFileIsReplaced) {
    // The unnamed stream is destroyed at the end of this statement, so the old content is on disk
    // before Write starts.
    std::ofstream(dir / "old.keys") << "old";
    std::string reason;
    ASSERT_TRUE(Write((dir / "old.keys").string(), "new", &reason)) << reason;
    EXPECT_EQ(Read(dir / "old.keys"), "new");
    EXPECT_EQ(Listing(), std::set<std::string>{"old.keys"});
}

TEST_F(OutputFileTest, AFolderIsRefusedBeforeAnythingIsWritten) {
    fs::create_directories(dir / "folder.keys");
    OutputFile file{(dir / "folder.keys").string()};
    std::string reason;
    EXPECT_FALSE(PrepareOutput(file, reason));
    EXPECT_EQ(reason, "it exists and is not a regular file");
    EXPECT_EQ(Listing(), std::set<std::string>{"folder.keys"});
}

TEST_F(OutputFileTest, ADiscardedFileLeavesNothing) {
    std::ofstream(dir / "keep.keys") << "old";
    OutputFile file{(dir / "keep.keys").string()};
    std::string reason;
    ASSERT_TRUE(PrepareOutput(file, reason)) << reason;
    EXPECT_EQ(Listing().size(), 2u);  // the target and the temporary file beside it
    DiscardOutput(file);
    EXPECT_EQ(Listing(), std::set<std::string>{"keep.keys"});
    EXPECT_EQ(Read(dir / "keep.keys"), "old");
}

TEST_F(OutputFileTest, AReadOnlyTargetIsRefused) {
    std::ofstream(dir / "locked.keys") << "old";
    fs::permissions(dir / "locked.keys", fs::perms::owner_write, fs::perm_options::remove);
    std::string reason;
    EXPECT_FALSE(CheckOutput((dir / "locked.keys").string(), reason));
    EXPECT_EQ(reason, "it is read-only");
    // Made writable again so that TearDown can delete it: Windows' plain file deletion refuses a
    // read-only file.
    fs::permissions(dir / "locked.keys", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Read(dir / "locked.keys"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"locked.keys"});
}

TEST_F(OutputFileTest, TwoNamesOfOneFileAreTheSameTargetOthersAreNot) {
    fs::create_directories(dir / "sub");
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::string d = dir.string();
    // None of the files exists when compared, so SameTarget must decide without a finished target.
    // a.png and A.PNG are one file because Windows file names ignore case.
    for (const Case& c :
         {Case{d + "/a.png", d + "/sub/../a.png", true}, Case{d + "/a.png", d + "/A.PNG", true},
          Case{d + "/a.png", d + "/b.png", false}, Case{d + "/a.png", d + "/sub/a.png", false}}) {
        OutputFile a{c.a};
        OutputFile b{c.b};
        std::string reason;
        ASSERT_TRUE(PrepareOutput(a, reason)) << reason;
        // Both are prepared at once, even for one target, so the second must succeed while the
        // first is still pending.
        ASSERT_TRUE(PrepareOutput(b, reason)) << reason;
        EXPECT_EQ(SameTarget(a, b), c.same) << c.a << " " << c.b;
        DiscardOutput(a);
        DiscardOutput(b);
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"sub"});
}

TEST_F(OutputFileTest, ACheckLeavesNothing) {
    std::string reason;
    EXPECT_TRUE(CheckOutput((dir / "new.keys").string(), reason)) << reason;
    EXPECT_TRUE(Listing().empty());
}

TEST_F(OutputFileTest, AMissingFolderIsAReason) {
    OutputFile file{(dir / "no" / "such" / "a.keys").string()};
    std::string reason;
    EXPECT_FALSE(PrepareOutput(file, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(Listing().empty());
}

}  // namespace
