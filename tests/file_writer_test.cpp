// Safe file writing against real files and real failures. The machines that
// run this are root, so failures are provoked in ways that hold for root too,
// and what another user meets is tried in a child process that becomes that
// user.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "export/file_writer.h"
#include "export/signal_cleanup.h"
#include "export/write_failure.h"
#include "pipe_reader.h"
#include "text/cp936.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr uid_t kSomeone = 1234;
constexpr gid_t kTheirGroup = 5678;

// A scratch folder of our own, removed afterwards.
class Folder : public ::testing::Test {
public:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);  // as both programs do: a closed pipe is a failed write
        char pattern[] = "/tmp/writer-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        chmod(root.c_str(), 0755);
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    std::string Path(const std::string& name) const { return root + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Entries(const std::string& folder = "") const {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.empty() ? root.c_str() : folder.c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
    static WriteResult Save(const std::string& path, const std::string& bytes, WaitPolicy policy = {}) {
        const Bytes data(bytes);
        return WriteBytesToFile(Text::FromBytes(path), {&data}, policy);
    }
    static struct stat Stat(const std::string& path) {
        struct stat s {};
        stat(path.c_str(), &s);
        return s;
    }

    std::string root;
};

using SafeWrite = Folder;

TEST_F(SafeWrite, NewAndReplacedFiles) {
    const std::string path = Path("a.txt");
    ASSERT_TRUE(Save(path, "first\r\n").ok());
    EXPECT_EQ(Read(path), "first\r\n");
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Stat(path).st_mode & 0777, 0666 & ~mask);

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(Save(path, "2").ok());
    EXPECT_EQ(Read(path), "2");
    EXPECT_EQ(Stat(path).st_mode & 0777, 0640u);  // the old file's permissions stay

    ASSERT_TRUE(Save(path, "").ok());  // an empty list gives an empty file
    EXPECT_EQ(Read(path), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(SafeWrite, FailuresLeaveNothingBehind) {
    Put(Path("old.txt"), "precious");
    mkdir(Path("folder").c_str(), 0755);
    struct Case {
        std::string path;
        int error;
        bool folderMissing;
    } cases[] = {
        {"", ENOENT, false},
        {Path("missing/a.txt"), ENOENT, true},
        {Path("folder"), EISDIR, false},
        {Path("old.txt/a.txt"), ENOTDIR, false},
        {Path(std::string(256, 'n')), ENAMETOOLONG, false},
    };
    for (const Case& c : cases) {
        const WriteResult result = Save(c.path, "data");
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_EQ(result.step, WriteStep::Open) << c.path;
        EXPECT_EQ(result.folderMissing, c.folderMissing) << c.path;
    }
    EXPECT_EQ(Read(Path("old.txt")), "precious");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "old.txt"}));
}

TEST_F(SafeWrite, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const std::string path = Path("list.txt");
    Put(path, "what the user saved before");
    // Cap this process's file size, so the write stops part of the way in.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved;
    cap.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &cap);
    const WriteResult result = Save(path, std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(result.step, WriteStep::Write);
    EXPECT_TRUE(result.oldFileIntact);
    EXPECT_EQ(Read(path), "what the user saved before");
    EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// Where a replacement would not give the same file as writing into it, the
// file is written in place; everywhere else it is replaced. Each row sets the
// scene as root and exports as the user it names, in a child process.
struct Scene {
    const char* name;
    std::function<std::string(Folder&)> set;  // makes the scene, returns the target
    uid_t user;
    std::vector<gid_t> groups;  // the user's groups, the first its own
    bool inPlace;
};

TEST_F(SafeWrite, InPlaceExactlyWhereAReplacementWouldDiffer) {
    if (geteuid() != 0) GTEST_SKIP() << "setting the scenes needs root (as on CI)";
    const Scene scenes[] = {
        {"own file, own folder",
         [](Folder& f) {
             Put(f.Path("own.txt"), "old");
             chmod(f.Path("own.txt").c_str(), 0640);
             return f.Path("own.txt");
         },
         0,
         {0},
         false},
        {"another user's file, exported by root: owner and group kept",
         [](Folder& f) {
             Put(f.Path("theirs.txt"), "old");
             chown(f.Path("theirs.txt").c_str(), kSomeone, kTheirGroup);
             chmod(f.Path("theirs.txt").c_str(), 02664);
             return f.Path("theirs.txt");
         },
         0,
         {0},
         false},
        {"a name of 255 bytes",
         [](Folder& f) {
             const std::string path = f.Path(std::string(251, 'n') + ".txt");
             Put(path, "old");
             return path;
         },
         0,
         {0},
         false},
        {"a name of 250 bytes in Chinese",
         [](Folder& f) {
             std::string name;
             while (name.size() + 3 <= 246) name += "账";  // 3 bytes each in UTF-8
             const std::string path = f.Path(name + ".txt");
             Put(path, "old");
             return path;
         },
         0,
         {0},
         false},
        {"a file with two names",
         [](Folder& f) {
             Put(f.Path("linked.txt"), "old");
             link(f.Path("linked.txt").c_str(), f.Path("other-name.txt").c_str());
             return f.Path("linked.txt");
         },
         0,
         {0},
         true},
        {"a file with an access control list",
         [](Folder& f) {
             Put(f.Path("acl.txt"), "old");
             // user::rw- user:1234:r-- group::r-- mask::r-- other::r--
             struct Entry {
                 std::uint16_t tag, perm;
                 std::uint32_t id;
             };
             struct {
                 std::uint32_t version = 2;
                 Entry entries[5] = {{1, 6, ~0u}, {2, 4, kSomeone}, {4, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
             } acl;
             if (setxattr(f.Path("acl.txt").c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0)
                 return std::string();
             return f.Path("acl.txt");
         },
         0,
         {0},
         true},
        {"a writable file in a folder the user cannot write",
         [](Folder& f) {
             Put(f.Path("writable.txt"), "old");
             chown(f.Path("writable.txt").c_str(), kNobody, kNoGroup);
             return f.Path("writable.txt");
         },
         kNobody,
         {kNoGroup},
         true},
        {"another user's file in a sticky folder",
         [](Folder& f) {
             mkdir(f.Path("sticky").c_str(), 01777);
             chmod(f.Path("sticky").c_str(), 01777);
             Put(f.Path("sticky/shared.txt"), "old");
             chown(f.Path("sticky/shared.txt").c_str(), kSomeone, kTheirGroup);
             chmod(f.Path("sticky/shared.txt").c_str(), 0666);
             return f.Path("sticky/shared.txt");
         },
         kNobody,
         {kNoGroup},
         true},
        {"a file of the user's group, owned by another",
         [](Folder& f) {
             mkdir(f.Path("open").c_str(), 0777);
             chmod(f.Path("open").c_str(), 0777);
             Put(f.Path("open/group.txt"), "old");
             chown(f.Path("open/group.txt").c_str(), kSomeone, kTheirGroup);
             chmod(f.Path("open/group.txt").c_str(), 0664);
             return f.Path("open/group.txt");
         },
         kNobody,
         {kNoGroup, kTheirGroup},
         true},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::string target = scene.set(*this);
        if (target.empty()) {
            // Only a file system without access control lists cannot hold
            // that scene; there nothing is lost by a replacement either.
            if (errno == ENOTSUP || errno == EOPNOTSUPP) {
                std::printf("(passed over: this file system holds no access control lists)\n");
                continue;
            }
            ADD_FAILURE() << "could not set the scene: " << std::strerror(errno);
            continue;
        }
        const struct stat before = Stat(target);
        const std::vector<std::string> entriesBefore = Entries(target.substr(0, target.rfind('/')));
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            if (setgroups(scene.groups.size(), scene.groups.data()) != 0 || setgid(scene.groups[0]) != 0 ||
                setuid(scene.user) != 0) {
                _exit(3);
            }
            SafeFileWriter writer;
            WriteResult result = writer.Open(target);
            const char inPlace = writer.WritesInPlace() ? 1 : 0;
            if (result.ok()) result = writer.Write("new content");
            if (result.ok()) result = writer.Commit();
            const int report[2] = {result.error, inPlace};
            if (write(channel[1], report, sizeof report) != sizeof report) _exit(4);
            _exit(0);
        }
        close(channel[1]);
        int report[2] = {-1, -1};
        ASSERT_EQ(read(channel[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        EXPECT_EQ(report[0], 0) << std::strerror(report[0]);
        EXPECT_EQ(report[1] == 1, scene.inPlace);
        const struct stat after = Stat(target);
        EXPECT_EQ(Read(target), "new content");
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_ino == before.st_ino, scene.inPlace);                 // a replacement is a new file
        EXPECT_EQ(Entries(target.substr(0, target.rfind('/'))), entriesBefore);  // nothing left behind
        if (std::string(scene.name) == "a file with two names") {
            EXPECT_EQ(Read(Path("other-name.txt")), "new content");
        }
    }
}

TEST_F(SafeWrite, SymbolicLinksKeepPointingWhereTheyDid) {
    mkdir(Path("real").c_str(), 0755);
    Put(Path("real/target.txt"), "old");
    ASSERT_EQ(symlink("real/target.txt", Path("link.txt").c_str()), 0);
    ASSERT_TRUE(Save(Path("link.txt"), "new").ok());
    char target[256] = {};
    ASSERT_GT(readlink(Path("link.txt").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "real/target.txt");
    EXPECT_EQ(Read(Path("real/target.txt")), "new");
    // A link to a file that does not exist yet makes that file.
    ASSERT_EQ(symlink(Path("real/later.txt").c_str(), Path("dangling").c_str()), 0);
    ASSERT_TRUE(Save(Path("dangling"), "made").ok());
    EXPECT_EQ(Read(Path("real/later.txt")), "made");
}

int g_waits = 0;
bool CountWait() { return ++g_waits, true; }
bool GiveUp() { return false; }

TEST_F(SafeWrite, NamedPipesAreWrittenInPlaceWithoutBlocking) {
    const std::string pipe = Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // With nobody reading, the write is refused at once instead of hanging.
    const WriteResult noReader = Save(pipe, "x");
    EXPECT_EQ(noReader.error, ENXIO);
    unlink(pipe.c_str());
    {
        PipeReader reader(pipe, PipeReader::Manner::ReadAll);
        g_waits = 0;
        const std::string data(4 << 20, 'p');
        EXPECT_TRUE(Save(pipe, data, {&CountWait, 5000}).ok());
        reader.Join();
        EXPECT_EQ(reader.count(), data.size());
        EXPECT_GT(g_waits, 0);  // the program breathed between chunks
        EXPECT_TRUE(S_ISFIFO(Stat(pipe).st_mode));
    }
}

TEST_F(SafeWrite, APipeThatFailsSaysHow) {
    struct Case {
        const char* name;
        PipeReader::Manner manner;
        WaitPolicy policy;
        int error;
    } cases[] = {
        {"the reader quits early", PipeReader::Manner::QuitAfter100Bytes, {&CountWait, 5000}, EPIPE},
        {"the reader never reads", PipeReader::Manner::NeverRead, {&CountWait, 300}, ETIMEDOUT},
        {"the program gives up waiting", PipeReader::Manner::NeverRead, {&GiveUp, 0}, ECANCELED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pipe = Path(std::string("pipe-") + std::to_string(&c - cases));
        PipeReader reader(pipe, c.manner);
        const auto start = std::chrono::steady_clock::now();
        const WriteResult result = Save(pipe, std::string(4 << 20, 'q'), c.policy);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.step, WriteStep::Write);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

TEST_F(SafeWrite, AListOfMoreThan2GiBIsWrittenWhole) {
    static_assert(sizeof(Bytes().count()) == 8, "a list's size needs 64 bits");
    // Untouched anonymous pages cost no memory: only the last page is real.
    const std::size_t size = (std::size_t(1) << 31) + (1 << 16) + 13;
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* bytes = static_cast<char*>(pages);
    const std::string end = "\r\nlast line \x81\x30\x97\x38";  // "ä", held, on the line after the break
    std::memcpy(bytes + size - end.size(), end.data(), end.size());
    const std::string_view list(bytes, size);

    const auto unsavable = FindUnsavable(list);
    ASSERT_TRUE(unsavable);
    EXPECT_EQ(unsavable->line, 2u);
    EXPECT_EQ(unsavable->codePoint, U'ä');

    const std::string pipe = Path("big");
    PipeReader reader(pipe, PipeReader::Manner::ReadAll);
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(pipe).ok());
    EXPECT_TRUE(writer.Write(list).ok());
    EXPECT_TRUE(writer.Commit().ok());
    reader.Join();
    EXPECT_EQ(reader.count(), size);
    EXPECT_EQ(reader.tail(), std::string(64 - end.size(), '\0') + end);
    munmap(pages, size);
}

TEST_F(SafeWrite, StreamingWriterAbandonsWithoutCommit) {
    const std::string path = Path("stream.txt");
    Put(path, "old");
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path).ok());
        ASSERT_TRUE(writer.Write("half").ok());
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"stream.txt"});
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path).ok());
    ASSERT_TRUE(writer.Write("a").ok());
    ASSERT_TRUE(writer.Write("b").ok());
    ASSERT_TRUE(writer.Commit().ok());
    EXPECT_EQ(Read(path), "ab");
}

TEST_F(SafeWrite, ASignalRemovesTheTemporaryFile) {
    struct Case {
        int exitStatus;  // what RemoveTemporaryFilesOnSignals is given
        int signal;
    } cases[] = {{0, SIGTERM}, {0, SIGINT}, {128, SIGHUP}, {128, SIGTERM}};
    const std::string path = Path("kept.txt");
    Put(path, "precious");
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RemoveTemporaryFilesOnSignals(c.exitStatus);
            SafeFileWriter writer;
            if (!writer.Open(path).ok() || !writer.Write(std::string(1 << 20, 'x')).ok()) _exit(3);
            kill(getpid(), c.signal);
            _exit(4);  // not reached
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (c.exitStatus) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus + c.signal) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        EXPECT_EQ(Read(path), "precious");
        EXPECT_EQ(Entries(), std::vector<std::string>{"kept.txt"});
    }
}

TEST(WriteFailure, TheSentenceNamesTheTrueReason) {
    struct Case {
        const char* name;
        WriteResult result;
        const char* says;
        const char* neverSays;
    } cases[] = {
        {"folder missing", {ENOENT, WriteStep::Open, true, true}, "文件夹不存在。", nullptr},
        {"nothing can be made in an existing folder",
         {ENOENT, WriteStep::Open, false, true},
         "无法在这个位置创建文件",
         "文件夹不存在"},
        {"no permission", {EACCES, WriteStep::Open, false, true}, "没有写入权限", nullptr},
        {"disk full while writing",
         {ENOSPC, WriteStep::Write, false, true},
         "写入文件“/x/a.txt”时出错。\n磁盘空间不足",
         "原来的内容"},
        {"reader quit", {EPIPE, WriteStep::Write, false, true}, "读取方已经关闭了管道", nullptr},
        {"reader never read", {ETIMEDOUT, WriteStep::Write, false, true}, "10 秒内没有写出任何数据", nullptr},
        {"in place and cut short", {EFBIG, WriteStep::Write, false, false}, "原来的内容已经不在了", nullptr},
        {"something else", {EOVERFLOW, WriteStep::Finish, false, true}, "保存文件“/x/a.txt”时出错", nullptr},
    };
    for (const Case& c : cases) {
        const std::string message = DescribeWriteFailure("/x/a.txt", c.result);
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        if (c.neverSays) {
            EXPECT_EQ(message.find(c.neverSays), std::string::npos) << c.name << ": " << message;
        }
        EXPECT_TRUE(TextFromUtf8(message).has_value()) << c.name;
    }
}

}  // namespace
