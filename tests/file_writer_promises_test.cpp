// What the file writer promises on every system, one table run on Linux and,
// cross-built, on Windows under wine: the new bytes exactly, or the old file
// as it was and nothing else in the folder. How each system keeps the promise
// (unnamed files, files marked for deletion, access control lists, read-only
// attributes) is tried beside it, in each system's own tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "export/file_writer.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder of our own, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        for (;;) {
            root_ = fs::temp_directory_path() / ("writer-promises-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(root_, error)) break;
            if (error) throw fs::filesystem_error("scratch folder", root_, error);
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A name in the folder as the writer takes it: UTF-8, in the system's
    // own form.
    std::string Path(const std::string& name) const { return (root_ / fs::u8path(name)).u8string(); }
    fs::path Native(const std::string& name) const { return root_ / fs::u8path(name); }

    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    // Every name in the folder, hidden ones too, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
            names.push_back(entry.path().filename().u8string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path root_;
};

const std::string kOld = "the list saved before\r\n";
// Bytes as a list holds them: code page 936 and CR LF, nothing to translate.
const std::string kNew =
    "ab\xB0\xA1"
    "12\r\n\xD5\xCB\xBA\xC5\r\nline\n\r\n";

WriteResult WriteWhole(const std::string& path, const std::string& bytes) {
    SafeFileWriter writer;
    if (WriteResult opened = writer.Open(path); !opened.ok()) return opened;
    if (WriteResult written = writer.Write(bytes); !written.ok()) return written;
    return writer.Commit();
}

struct Promise {
    const char* name;
    // What is there before: "old.txt" holds kOld in every scene.
    std::function<void(const ScratchFolder&)> scene;
    std::string target;  // the name written, in the folder
    // The outcome: 0 for success; else the step that fails and, where every
    // system says the same, the error (0: any error).
    WriteStep failsAt;
    int error;
    bool folderMissing;
    // Afterwards: what each name holds ("<missing>" for none), and every
    // name in the folder.
    std::vector<std::pair<std::string, std::string>> holds;
    std::vector<std::string> entries;
};

void Nothing(const ScratchFolder&) {}

const Promise kPromises[] = {
    {"a new file gets the bytes exactly",
     Nothing,
     "new.txt",
     WriteStep::None,
     0,
     false,
     {{"new.txt", kNew}, {"old.txt", kOld}},
     {"new.txt", "old.txt"}},
    {"a file is replaced by the bytes exactly",
     Nothing,
     "old.txt",
     WriteStep::None,
     0,
     false,
     {{"old.txt", kNew}},
     {"old.txt"}},
    {"a Chinese name",
     Nothing,
     "账号列表.txt",
     WriteStep::None,
     0,
     false,
     {{"账号列表.txt", kNew}},
     {"old.txt", "账号列表.txt"}},
    {"a name with spaces and a second dot",
     Nothing,
     "my list.v2.txt",
     WriteStep::None,
     0,
     false,
     {{"my list.v2.txt", kNew}},
     {"my list.v2.txt", "old.txt"}},
    {"both names of a hard link get the bytes",
     [](const ScratchFolder& folder) { fs::create_hard_link(folder.Native("old.txt"), folder.Native("link.txt")); },
     "link.txt",
     WriteStep::None,
     0,
     false,
     {{"link.txt", kNew}, {"old.txt", kNew}},
     {"link.txt", "old.txt"}},
    {"a missing folder is said to be missing",
     Nothing,
     "missing/list.txt",
     WriteStep::Open,
     ENOENT,
     true,
     {{"old.txt", kOld}},
     {"old.txt"}},
    {"a folder where the file should be",
     [](const ScratchFolder& folder) { fs::create_directory(folder.Native("list.txt")); },
     "list.txt",
     WriteStep::Open,
     EISDIR,
     false,
     {{"old.txt", kOld}},
     {"list.txt", "old.txt"}},
    {"a file where a folder should be",
     Nothing,
     "old.txt/list.txt",
     WriteStep::Open,
     0,
     false,
     {{"old.txt", kOld}},
     {"old.txt"}},
};

TEST(FileWriterPromises, EveryRow) {
    for (const Promise& promise : kPromises) {
        SCOPED_TRACE(promise.name);
        const ScratchFolder folder;
        folder.Put("old.txt", kOld);
        promise.scene(folder);
        const WriteResult result = WriteWhole(folder.Path(promise.target), kNew);
        if (promise.failsAt == WriteStep::None) {
            EXPECT_TRUE(result.ok()) << result.error;
        } else {
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.step, promise.failsAt);
            if (promise.error) {
                EXPECT_EQ(result.error, promise.error);
            }
            EXPECT_EQ(result.folderMissing, promise.folderMissing);
            EXPECT_TRUE(result.oldFileIntact);
            EXPECT_TRUE(result.leftover.empty()) << result.leftover;
        }
        for (const auto& [name, bytes] : promise.holds) EXPECT_EQ(folder.Read(name), bytes) << name;
        EXPECT_EQ(folder.Entries(), promise.entries);
    }
}

TEST(FileWriterPromises, AnEmptyListGivesAnEmptyFile) {
    const ScratchFolder folder;
    folder.Put("old.txt", kOld);
    ASSERT_TRUE(WriteWhole(folder.Path("old.txt"), "").ok());
    EXPECT_EQ(folder.Read("old.txt"), "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.txt"});
}

// While the new bytes are written, the old file is whole; without a Commit it
// stays so, and the new bytes leave nothing behind. Several writes make one
// file.
TEST(FileWriterPromises, TheOldFileIsWholeUntilTheCommit) {
    const ScratchFolder folder;
    folder.Put("old.txt", kOld);
    const std::string big(3 << 20, 'x');
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(folder.Path("old.txt")).ok());
        EXPECT_FALSE(writer.WritesInPlace());
        ASSERT_TRUE(writer.Write(big).ok());
        EXPECT_EQ(folder.Read("old.txt"), kOld);
    }
    EXPECT_EQ(folder.Read("old.txt"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.txt"});

    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(folder.Path("old.txt")).ok());
    ASSERT_TRUE(writer.Write(big).ok());
    ASSERT_TRUE(writer.Write(kNew).ok());
    EXPECT_EQ(folder.Read("old.txt"), kOld);
    ASSERT_TRUE(writer.Commit().ok());
    EXPECT_EQ(folder.Read("old.txt"), big + kNew);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.txt"});
}

// A writer used again after a failure starts afresh.
TEST(FileWriterPromises, AWriterRecoversFromAFailure) {
    const ScratchFolder folder;
    SafeFileWriter writer;
    EXPECT_FALSE(writer.Open(folder.Path("missing/list.txt")).ok());
    EXPECT_EQ(writer.Write("x").error, EBADF);
    ASSERT_TRUE(writer.Open(folder.Path("list.txt")).ok());
    ASSERT_TRUE(writer.Write(kNew).ok());
    ASSERT_TRUE(writer.Commit().ok());
    EXPECT_EQ(folder.Read("list.txt"), kNew);
}

}  // namespace
