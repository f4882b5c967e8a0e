// The safe writer of the trace tool's pictures and the lab's saved scripts:
// what a replaced file keeps, what is refused, one file under two names,
// and a writer killed midway.
#include "lib/files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Saves small files through the safe writer in a scratch directory and checks what is on disk
// afterwards: text, mode, owner and which names exist. A save goes through PrepareOutput,
// OpenOutput, the writing and closing of the stream, then CommitOutput, with DiscardOutput when a
// later step fails. OutputFileTest wraps that order in Write, and its Listing shows whether a
// stray file stayed beside the target. Two tests call the steps directly, to compare prepared
// targets and to kill a writer before it commits.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The mask 07777 keeps the set-user-id, set-group-id and sticky bits along with the permissions,
// so a lost or kept 04000 shows in the comparison.
mode_t ModeOf(const fs::path& path) {
    struct stat info = {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct OutputFileTest : testing::Test {
    fs::path dir;
    OutputFileTest() {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directories. The name of a parameterized test contains a slash, so the path may
        // be two levels deep and needs create_directories.
        dir = fs::temp_directory_path() /
              ("kestrel-output-test-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~OutputFileTest() override { fs::remove_all(dir); }

    // Names only, and not those inside subdirectories. Hidden files are listed too, so a temporary
    // file whose name begins with a dot would be noticed.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Writes text to path through the safe writer; false with the reason.
    static bool Write(const std::string& path, const std::string& text, bool unnamed,
                      std::string& reason) {
        OutputFile file{path};
        file.unnamed = unnamed;
        if (!PrepareOutput(file, reason)) {
            return false;
        }
        std::FILE* out = OpenOutput(file);
        // The tests run in this order: nothing is written to a null stream, and the close counts
        // as part of the writing because buffered text may reach the file only then, and fail
        // there.
        const bool written = out != nullptr &&
                             std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                             std::fclose(out) == 0;
        // The commit is tried only once all the text is written and the stream closed, so a
        // half-written file never takes the target's place.
        if (!written || !CommitOutput(file, reason)) {
            DiscardOutput(file);
            return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------
// What a replaced file keeps
// ---------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    mode_t before;
    mode_t after;  // 0: the save is refused and the old file stays
};

// Each case both ways: the unnamed new file and the named one of systems
// that refuse it.
class KeptModes : public OutputFileTest,
                  public testing::WithParamInterface<std::tuple<ModeCase, bool>> {};

TEST_P(KeptModes, AReplacedFileKeepsItsModeAndAReadOnlyOneIsRefused) {
    const auto [c, unnamed] = GetParam();
    const fs::path target = dir / "a.keys";
    std::ofstream(target) << "old";
    // Set after the text is written, since a read-only file could not be opened for it, and with
    // chmod because a mode given at creation would be cut by the umask.
    ASSERT_EQ(chmod(target.c_str(), c.before), 0);
    std::string reason;
    const bool saved = Write(target.string(), "new", unnamed, reason);
    if (c.after == 0) {
        EXPECT_FALSE(saved);
        char mode[8];
        // Four octal digits with leading zeros, as the writer's reason gives them: 0444 reads
        // "0444" and no bits at all read "0000".
        std::snprintf(mode, sizeof mode, "%04o", unsigned(c.before));
        EXPECT_EQ(reason, std::string("it is read-only (mode ") + mode + ")");
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(ModeOf(target), c.before);
    } else {
        ASSERT_TRUE(saved) << reason;
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(ModeOf(target), c.after);
    }
    // One name in either outcome: neither a save nor a refusal may leave a temporary file behind.
    EXPECT_EQ(Listing(), std::set<std::string>{"a.keys"});
}

// The owner's write bit decides: 0200 is saved although nobody may read it, 0466 is refused
// although group and others may write. A saved file keeps its permission bits but not set-user-id,
// so 04755 becomes 0755. Ten modes, each with both kinds of new file, make 20 tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptModes,
    testing::Combine(
        testing::Values(
            ModeCase{"OwnerOnly0600", 0600, 0600}, ModeCase{"GroupReads0640", 0640, 0640},
            ModeCase{"AllWrite0666", 0666, 0666}, ModeCase{"Executable0755", 0755, 0755},
            ModeCase{"WriteOnly0200", 0200, 0200}, ModeCase{"SetUserIdDropped4755", 04755, 0755},
            ModeCase{"ReadOnly0444", 0444, 0}, ModeCase{"OwnerReadOnly0400", 0400, 0},
            ModeCase{"OthersWriteOwnerNot0466", 0466, 0}, ModeCase{"NoBits0000", 0000, 0}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<ModeCase, bool>>& info) {
        // The name becomes part of the test's name, where GoogleTest takes only letters, digits
        // and underscores, and it must differ for each pair; hence the suffix.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Unnamed" : "Named");
    });

TEST_F(OutputFileTest, ANewFileGetsTheUsualPermissions) {
    // With the mask 027 the usual 0666 becomes 0640. The mask belongs to the whole process, so the
    // old one is kept to be put back for later tests.
    const mode_t mask = umask(027);
    for (bool unnamed : {true, false}) {
        const fs::path target = dir / (unnamed ? "unnamed.keys" : "named.keys");
        std::string reason;
        ASSERT_TRUE(Write(target.string(), "new", unnamed, reason)) << reason;
        EXPECT_EQ(ModeOf(target), mode_t(0640)) << target;
    }
    umask(mask);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerAndGroupWhereTheSaverMaySetThem) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner";
    }
    for (bool unnamed : {true, false}) {
        const fs::path target = dir / "owned.keys";
        // The second pass meets the file that the first one saved, so text, owner and mode are all
        // set anew.
        std::ofstream(target) << "old";
        if (chown(target.c_str(), 12345, 23456) != 0) {
            GTEST_SKIP() << "this system maps no user 12345 (" << std::strerror(errno) << ")";
        }
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        std::string reason;
        ASSERT_TRUE(Write(target.string(), "new", unnamed, reason)) << reason;
        struct stat info = {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 12345u) << unnamed;
        EXPECT_EQ(info.st_gid, 23456u) << unnamed;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << unnamed;
        EXPECT_EQ(ReadFile(target), "new");
    }
}

TEST_F(OutputFileTest, AReplacedFileIsANewFileSoAHardLinkKeepsTheOldText) {
    std::ofstream(dir / "a.keys") << "old";
    // Both names now lead to the same file. Writing into it in place would change the text under
    // b.keys as well; only putting a new file under a.keys leaves the old one to b.keys.
    fs::create_hard_link(dir / "a.keys", dir / "b.keys");
    std::string reason;
    ASSERT_TRUE(Write((dir / "a.keys").string(), "new", true, reason)) << reason;
    EXPECT_EQ(ReadFile(dir / "a.keys"), "new");
    EXPECT_EQ(ReadFile(dir / "b.keys"), "old");
}

// ---------------------------------------------------------------------------
// One file under two names
// ---------------------------------------------------------------------------

TEST_F(OutputFileTest, TwoNamesOfOneFileAreTheSameTargetOthersAreNot) {
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "real.png") << "old";
    fs::create_symlink(dir / "real.png", dir / "link.png");
    fs::create_symlink("link.png", dir / "link2.png");  // a link to a link, relative
    fs::create_directory_symlink(dir / "sub", dir / "subLink");
    const fs::path before = fs::current_path();
    // The relative names in the cases are resolved against the working directory, so it must be
    // the scratch directory before any of them is prepared.
    fs::current_path(dir);
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"a.png", "./a.png", true},
        {"a.png", "sub/../a.png", true},
        {"a.png", (dir / "a.png").string(), true},
        {"a.png", ".//a.png", true},
        {"real.png", "link.png", true},
        {"real.png", "link2.png", true},
        {"sub/a.png", "subLink/a.png", true},
        {"a.png", "b.png", false},
        {"a.png", "sub/a.png", false},
        {"link.png", "sub/link.png", false},
    };
    // No a.png exists here, so two spellings of it must be matched without a file to compare,
    // while real.png is reached through its links. Asking in both orders shows that the answer
    // does not depend on which comes first.
    for (const auto& c : cases) {
        OutputFile a{c.a}, b{c.b};
        std::string reason;
        ASSERT_TRUE(PrepareOutput(a, reason)) << c.a << ": " << reason;
        ASSERT_TRUE(PrepareOutput(b, reason)) << c.b << ": " << reason;
        EXPECT_EQ(SameTarget(a, b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(SameTarget(b, a), c.same) << c.b << " and " << c.a;
        DiscardOutput(a);
        DiscardOutput(b);
    }
    // The working directory is shared by the whole process and this one is about to be removed, so
    // later tests need the old one back.
    fs::current_path(before);
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"link.png", "link2.png", "real.png", "sub", "subLink"}));
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

// ---------------------------------------------------------------------------
// Checked without writing; killed while writing
// ---------------------------------------------------------------------------

TEST_F(OutputFileTest, ACheckSaysWhyAndLeavesNothing) {
    std::ofstream(dir / "locked.keys") << "old";
    ASSERT_EQ(chmod((dir / "locked.keys").c_str(), 0444), 0);
    fs::create_directories(dir / "folder.keys");
    const struct {
        std::string path;
        const char* reason;  // empty: it may be written
    } cases[] = {
        {(dir / "new.keys").string(), ""},
        {(dir / "no such folder" / "a.keys").string(), "No such file or directory"},
        {(dir / "locked.keys").string(), "it is read-only (mode 0444)"},
        {(dir / "folder.keys").string(), "it exists and is not a regular file"},
        {(dir / "locked.keys" / "a.keys").string(), "Not a directory"},
    };
    for (const auto& c : cases) {
        std::string reason;
        // An empty expected reason stands for success, and the next check then also requires that
        // a success leaves the reason empty.
        EXPECT_EQ(CheckOutput(c.path, reason), *c.reason == '\0') << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    // The name new.keys is absent: checking a path that may be written does not create it.
    EXPECT_EQ(Listing(), (std::set<std::string>{"folder.keys", "locked.keys"}));
    EXPECT_EQ(ReadFile(dir / "locked.keys"), "old");
}

TEST_F(OutputFileTest, AWriterKilledMidwayLeavesNothingBesideTheTarget) {
    std::ofstream(dir / "a.gif") << "old";
    // The pipe tells the parent when the child is in the middle of writing, so the kill does not
    // depend on timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        OutputFile file{(dir / "a.gif").string()};
        std::string reason;
        if (!PrepareOutput(file, reason)) {
            // Ends the child at once, without the exit handlers and the unflushed output it
            // inherited from the test process.
            _exit(1);
        }
        std::FILE* out = OpenOutput(file);
        const std::string block(1 << 16, 'x');
        for (int blocks = 0;; ++blocks) {
            std::fwrite(block.data(), 1, block.size(), out);
            // Hands the block to the system now; otherwise part of it could still sit in the
            // child's own buffer when the parent is told.
            std::fflush(out);
            if (blocks == 16) {  // a megabyte written: the parent may strike
                (void)!write(ready[1], "w", 1);
            }
            if (blocks > 16) {
                fseek(out, 0, SEEK_SET);  // go on writing, without filling the disk
            }
        }
    }
    // With the parent's copy of the writing end closed, a child that exits early makes the read
    // below return 0 instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer did not start";
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // The directory is looked at only after the child is gone and its files are closed. The signal
    // check makes sure that it was killed and did not end by itself; SIGKILL cannot be caught, so
    // no cleanup of its own could run.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Listing(), std::set<std::string>{"a.gif"});
    EXPECT_EQ(ReadFile(dir / "a.gif"), "old");
}

}  // namespace
