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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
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
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "export/file_writer.h"
#include "export/signal_cleanup.h"
#include "export/write_bytes.h"
#include "export/write_failure.h"
#include "pipe_reader.h"
#include "text/cp936.h"

// The suite runs a second time with a library preloaded that stands for a
// file system without unnamed files; the address sanitizer must let it come
// first.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr uid_t kSomeone = 1234;
constexpr gid_t kTheirGroup = 5678;

// A scratch folder of our own, removed afterwards.
class Folder : public ::testing::Test {
public:
    void SetUp() override {
        // Ignoring SIGPIPE turns a write to a pipe whose reader has gone into an EPIPE error
        // instead of killing the test process; APipeThatFailsSaysHow relies on that to see EPIPE.
        signal(SIGPIPE, SIG_IGN);  // as both programs do: a closed pipe is a failed write
        char pattern[] = "/tmp/writer-test.XXXXXX";
        // mkdtemp replaces the six X's in place, so the pattern must be a writable array and not a
        // string literal; root then takes the name it was given.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // mkdtemp makes the folder 0700; 0755 lets the child processes that become kNobody pass
        // through root to reach the files and subfolders the scenes set up.
        chmod(root.c_str(), 0755);
    }
    // The shell's rm -rf removes the tree however the tests left it: files owned by other users,
    // read-only or mode-0000 files, and subfolders.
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
    // With no argument it lists root; otherwise it lists the given folder. "." and ".." are
    // dropped and the names are sorted, so whole vectors can be compared with EXPECT_EQ.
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
    // Wraps the bytes in one Bytes and hands WriteBytesToFile a one-element list. A default
    // WaitPolicy is used unless a pipe test passes its own hook and limit.
    static WriteResult Save(const std::string& path, const std::string& bytes, WaitPolicy policy = {}) {
        const Bytes data(bytes);
        return WriteBytesToFile(Text::FromBytes(path), {&data}, policy);
    }
    // s is zero-initialised, so a path that cannot be stat'ed gives all-zero fields rather than
    // garbage.
    static struct stat Stat(const std::string& path) {
        struct stat s {};
        stat(path.c_str(), &s);
        return s;
    }

    std::string root;
};

using SafeWrite = Folder;

// The mode a new file gets and a replaced one keeps (what every system
// promises is in file_writer_promises_test.cpp).
TEST_F(SafeWrite, NewFilesGetTheUmasksModeAndReplacedOnesKeepTheirs) {
    const std::string path = Path("a.txt");
    ASSERT_TRUE(Save(path, "first\r\n").ok());
    // The umask can only be read by setting it, so it is set to 0 and at once put back.
    const mode_t mask = umask(0);
    umask(mask);
    // A new file is asked for 0666, so under a mask of 022 it must come out 0644.
    EXPECT_EQ(Stat(path).st_mode & 0777, 0666 & ~mask);

    chmod(path.c_str(), 0640);
    // The file now exists with 0640, so this save replaces it, and its mode must stay 0640 rather
    // than follow the umask again.
    ASSERT_TRUE(Save(path, "2").ok());
    EXPECT_EQ(Read(path), "2");
    EXPECT_EQ(Stat(path).st_mode & 0777, 0640u);
}

// Linux's words for paths that cannot be files.
TEST_F(SafeWrite, FailuresLeaveNothingBehind) {
    Put(Path("old.txt"), "precious");
    mkdir(Path("folder").c_str(), 0755);
    struct Case {
        std::string path;
        int error;
        bool folderMissing;
    } cases[] = {
        {"", ENOENT, false},
        {Path("old.txt/a.txt"), ENOTDIR, false},
        {Path(std::string(256, 'n')), ENAMETOOLONG, false},
    };
    for (const Case& c : cases) {
        const WriteResult result = Save(c.path, "data");
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_EQ(result.step, WriteStep::Open) << c.path;
        EXPECT_EQ(result.folderMissing, c.folderMissing) << c.path;
    }
    // After all three failures the old file is untouched and the folder holds only what was there
    // before.
    EXPECT_EQ(Read(Path("old.txt")), "precious");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "old.txt"}));
}

TEST_F(SafeWrite, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const std::string path = Path("list.txt");
    Put(path, "what the user saved before");
    // Cap this process's file size, so the write stops part of the way in.
    rlimit saved{};
    // The current limit is saved so it can be restored right after the save, before any check can
    // end the test early.
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would kill the process. Ignored, it makes the
    // write fail with EFBIG instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved;
    cap.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &cap);
    // 100000 bytes against a 4096-byte cap: the new file gets part of the way in and then stops.
    const WriteResult result = Save(path, std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(result.step, WriteStep::Write);
    // The failing write went into a new file, so the old one is reported intact, and nothing is
    // left beside it.
    EXPECT_TRUE(result.oldFileIntact);
    EXPECT_EQ(Read(path), "what the user saved before");
    EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// Where a replacement would not give the same file as writing into it, the
// file is written in place; everywhere else it is replaced. Each row sets the
// scene as root and exports as the user it names, in a child process.
struct Scene {
    const char* name;
    // An empty string returned here means the scene could not be made; errno then says why.
    std::function<std::string(Folder&)> set;  // makes the scene, returns the target
    uid_t user;
    std::vector<gid_t> groups;  // the user's groups, the first its own
    // Whether the writer must write into the existing file (same inode) or replace it with a new
    // one.
    bool inPlace;
    std::function<void(Folder&)> alsoCheck = {};  // what else the row must find afterwards
};

// What a writer run as another user reports: the error and whether it wrote
// in place.
struct Report {
    // -1 means the child never reported, whether because fork, the pipe, the change of user or the
    // report failed, so every check on error fails.
    int error = -1;
    bool inPlace = false;
};

// Writes `content` to `target` in a child process that becomes `user` with
// `groups` (the first its own).
Report WriteAs(uid_t user, const std::vector<gid_t>& groups, const std::string& target, const std::string& content) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(channel[0]);
        // setgroups and setgid need root, so they come before setuid. Exit status 3 marks a child
        // that could not become the user.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(groups[0]) != 0 || setuid(user) != 0) _exit(3);
        SafeFileWriter writer;
        WriteResult result = writer.Open(target);
        // Read straight after Open, so it shows the writer's choice even when a later step fails.
        const int inPlace = writer.WritesInPlace() ? 1 : 0;
        if (result.ok()) result = writer.Write(content);
        if (result.ok()) result = writer.Commit();
        const int report[2] = {result.error, inPlace};
        // Each field is an int, so the report is a fixed 8 bytes. A short write exits with 4,
        // which the parent treats as no report.
        if (write(channel[1], report, sizeof report) != sizeof report) _exit(4);
        // _exit skips atexit handlers and the test framework's own shutdown in the forked copy.
        _exit(0);
    }
    close(channel[1]);
    int report[2] = {-1, -1};
    // Anything short of the full report counts as no report at all.
    const bool got = read(channel[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A report only counts if the child also exited normally with status 0.
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return {report[0], report[1] == 1};
}

// Gives `path` the POSIX access control list user::rw- user:1234:r--
// group::r-- mask::r-- other::r--, as its own or as a folder's default;
// false where the file system holds none.
bool SetAccessControlList(const std::string& path, const char* attribute = "system.posix_acl_access") {
    // The struct matches the binary layout setxattr takes for a POSIX ACL attribute: a version
    // word followed by entries of tag, permissions and id. sizeof acl passes all five entries.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    struct {
        std::uint32_t version = 2;
        Entry entries[5] = {{1, 6, ~0u}, {2, 4, kSomeone}, {4, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
    } acl;
    // On failure errno is left from setxattr, and the scene loop and
    // ANewFileIsMadeAsAPlainCreateMakesIt read it.
    return setxattr(path.c_str(), attribute, &acl, sizeof acl, 0) == 0;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[4096];
    const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(length));
}

TEST_F(SafeWrite, InPlaceExactlyWhereAReplacementWouldDiffer) {
    if (geteuid() != 0) GTEST_SKIP() << "setting the scenes needs root (as on CI)";
    // Every scene is set up as root, and its target is written by the user and groups the row
    // names.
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
             // 02664 includes the set-group-ID bit. Because the check afterwards compares all
             // twelve mode bits, a replacement made by root must carry it over, along with the
             // owner and group.
             chmod(f.Path("theirs.txt").c_str(), 02664);
             return f.Path("theirs.txt");
         },
         0,
         {0},
         false},
        {"a name of 255 bytes",
         [](Folder& f) {
             // 251 letters plus ".txt" make 255 bytes, the longest name Linux takes; the row still
             // expects a replacement.
             const std::string path = f.Path(std::string(251, 'n') + ".txt");
             Put(path, "old");
             return path;
         },
         0,
         {0},
         false},
        {"a name of 250 bytes in Chinese",
         [](Folder& f) {
             // The loop stops at 82 characters, 246 bytes; adding ".txt" makes a name of 250
             // bytes.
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
             // Both names share one inode. Only writing into it changes what other-name.txt reads,
             // and st_nlink must stay 2.
             link(f.Path("linked.txt").c_str(), f.Path("other-name.txt").c_str());
             return f.Path("linked.txt");
         },
         0,
         {0},
         true,
         [](Folder& f) { EXPECT_EQ(Read(f.Path("other-name.txt")), "new content"); }},
        {"a file with an access control list",
         [](Folder& f) {
             Put(f.Path("acl.txt"), "old");
             // Returning an empty target when setxattr fails sends the row to the loop's check of
             // errno.
             return SetAccessControlList(f.Path("acl.txt")) ? f.Path("acl.txt") : std::string();
         },
         0,
         {0},
         true},
        {"a file with an extended attribute of the user's",
         [](Folder& f) {
             Put(f.Path("tagged.txt"), "old");
             const bool set = setxattr(f.Path("tagged.txt").c_str(), "user.origin", "batch 7", 7, 0) == 0;
             return set ? f.Path("tagged.txt") : std::string();
         },
         0,
         {0},
         true,
         [](Folder& f) { EXPECT_EQ(Attribute(f.Path("tagged.txt"), "user.origin"), "batch 7"); }},
        {"a file without an access control list in a folder whose default gives one",
         [](Folder& f) {
             mkdir(f.Path("inherits").c_str(), 0755);
             Put(f.Path("inherits/plain.txt"), "old");
             // The default applies only to files made afterwards, so plain.txt, which already
             // exists, keeps no ACL of its own. The row checks that writing in place gives it none
             // either.
             const bool set = SetAccessControlList(f.Path("inherits"), "system.posix_acl_default");
             return set ? f.Path("inherits/plain.txt") : std::string();
         },
         0,
         {0},
         true,
         [](Folder& f) { EXPECT_EQ(Attribute(f.Path("inherits/plain.txt"), "system.posix_acl_access"), "<none>"); }},
        {"a writable file in a folder the user cannot write",
         [](Folder& f) {
             Put(f.Path("writable.txt"), "old");
             // The file is nobody's own, but root's folder is 0755, so nobody can write the file
             // but cannot make a new one beside it.
             chown(f.Path("writable.txt").c_str(), kNobody, kNoGroup);
             return f.Path("writable.txt");
         },
         kNobody,
         {kNoGroup},
         true},
        {"another user's file in a sticky folder",
         [](Folder& f) {
             mkdir(f.Path("sticky").c_str(), 01777);
             // mkdir's mode is cut by the umask, so chmod sets the sticky bit and 0777 for
             // certain.
             chmod(f.Path("sticky").c_str(), 01777);
             Put(f.Path("sticky/shared.txt"), "old");
             chown(f.Path("sticky/shared.txt").c_str(), kSomeone, kTheirGroup);
             // In a sticky folder nobody may write this 0666 file but may not rename over or
             // remove it, since another user owns it.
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
             // nobody reaches the file only through the supplementary group kTheirGroup. A
             // replacement made by nobody would be owned by nobody, which the owner check
             // afterwards rejects.
             chmod(f.Path("open/group.txt").c_str(), 0664);
             return f.Path("open/group.txt");
         },
         kNobody,
         {kNoGroup, kTheirGroup},
         true},
    };
    std::string passedOver;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // errno must be read before anything else can change it.
        const std::string target = scene.set(*this);
        if (target.empty()) {
            // Only a file system without access control lists or extended
            // attributes cannot hold that scene; there nothing is lost by a
            // replacement either.
            if (errno == ENOTSUP || errno == EOPNOTSUPP) {
                // Scenes the file system cannot hold are collected and named in a single skip at
                // the end, so the other rows still run.
                passedOver += std::string(passedOver.empty() ? "" : "; ") + scene.name;
                continue;
            }
            ADD_FAILURE() << "could not set the scene: " << std::strerror(errno);
            continue;
        }
        const struct stat before = Stat(target);
        // The listing is of the target's own folder, which is a subfolder of root for some scenes.
        const std::vector<std::string> entriesBefore = Entries(target.substr(0, target.rfind('/')));
        const Report report = WriteAs(scene.user, scene.groups, target, "new content");
        EXPECT_EQ(report.error, 0) << std::strerror(report.error);
        EXPECT_EQ(report.inPlace, scene.inPlace);
        const struct stat after = Stat(target);
        EXPECT_EQ(Read(target), "new content");
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        // In place keeps the inode; a replacement gives a new one.
        EXPECT_EQ(after.st_ino == before.st_ino, scene.inPlace);                 // a replacement is a new file
        EXPECT_EQ(Entries(target.substr(0, target.rfind('/'))), entriesBefore);  // nothing left behind
        if (scene.alsoCheck) scene.alsoCheck(*this);
    }
    if (!passedOver.empty()) GTEST_SKIP() << "this file system cannot hold these scenes: " << passedOver;
}

TEST_F(SafeWrite, WhatTheUserMayNotWriteStaysAsItIs) {
    // As a plain write: refused where the system refuses the user, done for
    // root, whatever the folder allows.
    if (geteuid() != 0) GTEST_SKIP() << "setting the scenes needs root (as on CI)";
    struct Row {
        const char* name;
        mode_t mode;
        uid_t user;
        int error;
    } rows[] = {
        {"the user's own read-only file", 0444, kNobody, EACCES},
        {"the user's own file without any permission", 0000, kNobody, EACCES},
        {"a read-only file, exported by root", 0444, 0, 0},
    };
    mkdir(Path("open").c_str(), 0777);
    // mkdir's mode is cut by the umask, so chmod makes sure nobody may make files here and the
    // refusal cannot come from the folder.
    chmod(Path("open").c_str(), 0777);  // the user may make files here
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = Path("open/protected.txt");
        Put(target, "precious");
        // nobody's file also gets nobody's group; root's file gets group 0.
        chown(target.c_str(), row.user, row.user == 0 ? 0 : kNoGroup);
        chmod(target.c_str(), row.mode);
        const struct stat before = Stat(target);
        // Root writes the 0444 file, as a plain open for writing by root would succeed; nobody
        // gets EACCES on its own 0444 and 0000 files even though the folder is open to it.
        const Report report = WriteAs(row.user, {row.user == 0 ? 0 : kNoGroup}, target, "new content");
        EXPECT_EQ(report.error, row.error) << std::strerror(report.error);
        EXPECT_EQ(Read(target), row.error ? "precious" : "new content");
        EXPECT_EQ(Stat(target).st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(Entries(Path("open")), std::vector<std::string>{"protected.txt"});
        // Each row starts again from a file made fresh by Put and then given that row's owner and
        // mode.
        std::remove(target.c_str());
    }
    // And the message gives the true reason.
    WriteResult refused;
    refused.error = EACCES;
    refused.step = WriteStep::Open;
    // An EACCES at the open step must be described with the permission sentence and not as some
    // other cause.
    EXPECT_NE(DescribeWriteFailure("/x/a.txt", refused).find("没有写入权限"), std::string::npos);
}

TEST_F(SafeWrite, ANewFileIsMadeAsAPlainCreateMakesIt) {
    // The umask and the folder's default access control list apply to the
    // new file as they would to a file the system makes itself.
    mkdir(Path("inherits").c_str(), 0755);
    // Without a default ACL on the folder the comparison would only test the umask, which
    // NewFilesGetTheUmasksModeAndReplacedOnesKeepTheirs already does.
    if (!SetAccessControlList(Path("inherits"), "system.posix_acl_default")) {
        GTEST_SKIP() << "this file system holds no access control lists: " << std::strerror(errno);
    }
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(mask);
        const mode_t before = umask(mask);
        // The file made here by a plain O_CREAT open is the reference: whatever mode and ACL the
        // kernel gives it, the saved file must match.
        const int plain = open(Path("inherits/plain.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(plain, 0);
        close(plain);
        ASSERT_TRUE(Save(Path("inherits/saved.txt"), "list").ok());
        umask(before);
        EXPECT_EQ(Stat(Path("inherits/saved.txt")).st_mode, Stat(Path("inherits/plain.txt")).st_mode);
        EXPECT_EQ(Attribute(Path("inherits/saved.txt"), "system.posix_acl_access"),
                  Attribute(Path("inherits/plain.txt"), "system.posix_acl_access"));
        // Both files are removed so the O_EXCL create in the next round does not fail on an
        // existing name.
        std::remove(Path("inherits/saved.txt").c_str());
        std::remove(Path("inherits/plain.txt").c_str());
    }
}

TEST_F(SafeWrite, DescriptorPathsReachWhatTheyStandFor) {
    // /dev/fd/N, /dev/stdout and a shell's >(...) name open descriptors:
    // their links' texts ("pipe:[123]", "x (deleted)") name no file.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // /dev/fd/N names the write end of the pipe; writing through it must reach the pipe and not
    // make a regular file.
    ASSERT_TRUE(Save("/dev/fd/" + std::to_string(ends[1]), "through a pipe").ok());
    close(ends[1]);
    char got[64] = {};
    // 14 is the length of "through a pipe", the whole of what was written.
    EXPECT_EQ(read(ends[0], got, sizeof got), 14);
    EXPECT_STREQ(got, "through a pipe");
    close(ends[0]);

    // A file removed while open: its content goes into it, and no file is
    // made from the link's text.
    const int open = ::open(Path("victim.txt").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(open, 0);
    ASSERT_EQ(write(open, "old content", 11), 11);
    std::remove(Path("victim.txt").c_str());
    const WriteResult result = Save("/proc/self/fd/" + std::to_string(open), "new");
    EXPECT_TRUE(result.ok()) << std::strerror(result.error);
    char back[16] = {};
    // Only 3 bytes come back, so the 11 old bytes were cut to the new content and not overwritten
    // at the front.
    EXPECT_EQ(pread(open, back, sizeof back, 0), 3);
    EXPECT_STREQ(back, "new");
    close(open);
    // victim.txt was removed, and no file was made under a name taken from the link text, so root
    // is empty.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(SafeWrite, ASocketIsSaidToBeOne) {
    const std::string path = Path("socket");
    // bind makes a socket file in the folder at path, which Save then runs into.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const WriteResult result = Save(path, "x");
    close(fd);
    // The writer tells the caller what kind of thing it found at the path, and
    // DescribeWriteFailure uses that to name a socket and never a named pipe.
    EXPECT_EQ(result.target, TargetKind::Socket);
    const std::string message = DescribeWriteFailure(path, result);
    EXPECT_NE(message.find("套接字"), std::string::npos) << message;
    EXPECT_EQ(message.find("命名管道"), std::string::npos) << message;
}

TEST_F(SafeWrite, SymbolicLinksKeepPointingWhereTheyDid) {
    mkdir(Path("real").c_str(), 0755);
    Put(Path("real/target.txt"), "old");
    // The link text is relative, so a replacement that put a file where the link is, or rewrote
    // the link, would show in readlink.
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

// Counts calls of the wait hook, so a test can see that the writer called it.
int g_waits = 0;
// Returning true asks the writer to go on waiting.
bool CountWait() { return ++g_waits, true; }
// Returning false asks the writer to stop waiting; the writer then reports ECANCELED.
bool GiveUp() { return false; }

// The kernel's word for what a thread of this process is blocked in.
std::string BlockedIn(pid_t thread) {
    // wchan holds the name of the kernel function the thread is sleeping in.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where;
}

// The hook is passed by address and takes no arguments, so the reader it starts and the pipe it
// opens live in globals.
std::unique_ptr<PipeReader> g_lateReader;
std::string g_latePipe;
bool StartReaderOnFirstWait() {
    // Only the first call starts the reader; later calls just count.
    if (!g_lateReader) g_lateReader = std::make_unique<PipeReader>(g_latePipe, PipeReader::Manner::ReadAll);
    return ++g_waits, true;
}

TEST_F(SafeWrite, NamedPipesWaitForTheirReaderInEitherOrder) {
    // 4 MiB is more than a pipe holds at once, so the write goes in many chunks and must wait for
    // the reader between them.
    const std::string data(4 << 20, 'p');
    {
        SCOPED_TRACE("the reader first");
        PipeReader reader(Path("first"), PipeReader::Manner::ReadAll);
        EXPECT_TRUE(Save(Path("first"), data).ok());
        reader.Join();
        EXPECT_EQ(reader.count(), data.size());
    }
    {
        SCOPED_TRACE("the writer first, waiting as a shell's redirection waits");
        ASSERT_EQ(mkfifo(Path("later").c_str(), 0600), 0);
        std::atomic<pid_t> writerThread{0};
        WriteResult result;
        std::thread writer([&] {
            // wchan is read per thread, so the writer's own thread id is needed.
            writerThread = static_cast<pid_t>(syscall(SYS_gettid));
            result = Save(Path("later"), data);
        });
        // Until the writer waits in its open, as the kernel says; ten minutes
        // at most, far beyond what any machine takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // wait_for_partner is where a FIFO open sleeps until the other end is opened, so the
        // reader below starts only once the writer is truly waiting.
        while (!writerThread || BlockedIn(writerThread) != "wait_for_partner") {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the writer never waited for its reader";
                break;  // the reader below still lets it finish
            }
            std::this_thread::yield();
        }
        PipeReader reader(Path("later"), PipeReader::Manner::ReadAll);
        writer.join();
        reader.Join();
        EXPECT_TRUE(result.ok()) << std::strerror(result.error);
        EXPECT_EQ(reader.count(), data.size());
        // The named pipe must still be a named pipe afterwards, not a regular file put in its
        // place.
        EXPECT_TRUE(S_ISFIFO(Stat(Path("later")).st_mode));
    }
    {
        SCOPED_TRACE("the writer first, breathing through the hook until the reader comes");
        g_latePipe = Path("hooked");
        ASSERT_EQ(mkfifo(g_latePipe.c_str(), 0600), 0);
        g_waits = 0;
        // The hook starts the reader on its first call; writing the whole 4 MiB also needs more
        // calls while chunks drain.
        EXPECT_TRUE(Save(g_latePipe, data, {&StartReaderOnFirstWait, 60000}).ok());
        g_lateReader->Join();
        EXPECT_EQ(g_lateReader->count(), data.size());
        // More than one call shows the hook ran again after the reader came, between chunks.
        EXPECT_GT(g_waits, 1);  // the program breathed while it waited, and between chunks
        g_lateReader.reset();
    }
}

TEST_F(SafeWrite, ANamedPipeWithoutAReaderSaysHow) {
    struct Case {
        const char* name;
        WaitPolicy policy;
        int error;
    } cases[] = {
        {"nobody comes within the stall limit", {&CountWait, 300}, ENXIO},
        {"the program gives up waiting", {&GiveUp, 0}, ECANCELED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // &c - cases is the row's index, giving each row its own named pipe.
        const std::string pipe = Path(std::string("lonely-") + std::to_string(&c - cases));
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // No reader ever opens the pipe, so the failure comes at Open. The first row waits until
        // its limit of 300; the second gives up when the hook returns false.
        const WriteResult result = Save(pipe, "x", c.policy);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.step, WriteStep::Open);
        EXPECT_EQ(result.target, TargetKind::NamedPipe);
    }
    WriteResult timedOut;
    timedOut.error = ENXIO;
    timedOut.step = WriteStep::Open;
    timedOut.target = TargetKind::NamedPipe;
    // A timed-out open on a named pipe gets the sentence about no reader opening it, with a number
    // of seconds.
    EXPECT_NE(DescribeWriteFailure("/x/p", timedOut).find("秒内没有读取方打开这个命名管道"), std::string::npos);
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
        // Here a reader does open the pipe, so the open succeeds and each failure comes at the
        // write step.
        PipeReader reader(pipe, c.manner);
        // EPIPE arrives as an error only because SetUp ignores SIGPIPE.
        const WriteResult result = Save(pipe, std::string(4 << 20, 'q'), c.policy);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.step, WriteStep::Write);
    }
}

TEST_F(SafeWrite, AListOfMoreThan2GiBIsWrittenWhole) {
    // The size must be counted in 64 bits, since this list's size is past the range of 32 bits.
    static_assert(sizeof(Bytes().count()) == 8, "a list's size needs 64 bits");
    // Untouched anonymous pages cost no memory: only the last page is real.
    const std::size_t size = (std::size_t(1) << 31) + (1 << 16) + 13;
    // MAP_NORESERVE with anonymous pages maps the space without backing it; pages read before they
    // are touched are zero bytes.
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* bytes = static_cast<char*>(pages);
    const std::string end = "\r\nlast line \x81\x30\x97\x38";  // "ä", held, on the line after the break
    // Only the last bytes are written; everything before them stays zero.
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
    // The reader must count every byte, so no part of the size was cut to 32 bits on the way.
    EXPECT_EQ(reader.count(), size);
    // The last 64 bytes the reader saw are zeros followed by the end that was copied in.
    EXPECT_EQ(reader.tail(), std::string(64 - end.size(), '\0') + end);
    munmap(pages, size);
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
            // Exit status 3 marks a child that could not start writing. Either way the temporary
            // file exists before the signal, since the write is 1 MiB and no commit follows.
            if (!writer.Open(path).ok() || !writer.Write(std::string(1 << 20, 'x')).ok()) _exit(3);
            kill(getpid(), c.signal);
            _exit(4);  // not reached
        }
        int status = 0;
        waitpid(child, &status, 0);
        // With a non-zero base the child must exit with base plus signal number; with 0 it must
        // end by the signal itself.
        if (c.exitStatus) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus + c.signal) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        EXPECT_EQ(Read(path), "precious");
        // Nothing from the child is left beside the kept file, whatever the row.
        EXPECT_EQ(Entries(), std::vector<std::string>{"kept.txt"});
    }
}

// Whether new files in `folder` can be made without a name (O_TMPFILE): not on
// every file system, and not in the run with the stand-in preloaded.
bool MakesUnnamedFiles(const std::string& folder) {
    // Opening a folder with O_TMPFILE makes a file with no name in it; failure means the file
    // system, or the preloaded library, does not offer it.
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

TEST_F(SafeWrite, TheNewFileHasNoNameUntilItIsComplete) {
    const bool unnamed = MakesUnnamedFiles(root);
    // new.txt is written first with no old file, then old.txt over an existing one.
    for (const bool exists : {false, true}) {
        const std::string name = exists ? "old.txt" : "new.txt";
        if (exists) Put(Path(name), "precious");
        const std::vector<std::string> before = Entries();
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(Path(name)).ok());
        ASSERT_TRUE(writer.Write("the new list").ok());
        std::vector<std::string> during = Entries();
        if (unnamed) {
            EXPECT_EQ(during, before) << name;
        } else {
            // Elsewhere: a hidden name beside the target.
            ASSERT_EQ(during.size(), before.size() + 1) << name;
            // The target's own name is taken out. Since '.' sorts before letters, the hidden name
            // is then first even when new.txt is already there.
            during.erase(std::remove(during.begin(), during.end(), name), during.end());
            // rfind with start 0 tests that the name begins with "." plus the target's name plus
            // ".".
            EXPECT_EQ(during.front().rfind("." + name + ".", 0), 0u) << during.front();
        }
        ASSERT_TRUE(writer.Commit().ok());
        EXPECT_EQ(Read(Path(name)), "the new list");
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(SafeWrite, AKillMidWriteKeepsTheOldFile) {
    // SIGKILL (or a power cut) gives the program no chance to clean up: where
    // the new file has no name yet, nothing is left; where it had to have
    // one, the old file is still whole, beside a hidden leftover.
    const bool unnamed = MakesUnnamedFiles(root);
    Put(Path("kept.txt"), "precious");
    for (const std::string name : {"kept.txt", "fresh.txt"}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter writer;
            // Status 3 marks a failed start. The writer stays open with 1 MiB written and no
            // commit.
            if (!writer.Open(Path(name)).ok() || !writer.Write(std::string(1 << 20, 'x')).ok()) _exit(3);
            // The byte tells the parent that the half-written state exists, so the kill lands
            // mid-write.
            if (write(ready[1], "w", 1) != 1) _exit(4);
            // The child waits here until SIGKILL ends it.
            pause();
            _exit(5);
        }
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);  // the new file is half written
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(Read(Path("kept.txt")), "precious");
        std::vector<std::string> left = Entries();
        // Taking out kept.txt leaves only what the killed child left.
        left.erase(std::remove(left.begin(), left.end(), "kept.txt"), left.end());
        if (unnamed) {
            EXPECT_TRUE(left.empty()) << left.front();
        } else {
            EXPECT_EQ(left.size(), 1u);
            for (const std::string& leftover : left) {
                EXPECT_EQ(leftover.rfind("." + name + ".", 0), 0u) << leftover;
                // The leftover is removed so the next name starts from a folder holding only
                // kept.txt.
                std::remove(Path(leftover).c_str());
            }
        }
    }
}

TEST_F(SafeWrite, AnOpenFileIsAppendedToWhenItWasOpenedForAppending) {
    // "-o /dev/stdout >> log" must not erase the log.
    struct Case {
        const char* name;
        int flags;  // how the descriptor behind the link was opened
        const char* after;
    } cases[] = {
        {">> log", O_WRONLY | O_APPEND, "old line\nnew"},
        {"> log", O_WRONLY | O_TRUNC, "new"},
        {"3<> log, not appending: written from its start, as before", O_RDWR, "new"},
    };
    for (const Case& c : cases) {
        const std::string log = Path("log.txt");
        Put(log, "old line\n");
        // The flags decide how the open file description behind the descriptor links behaves:
        // O_TRUNC empties the log at once, O_RDWR keeps its content and O_APPEND adds to the end.
        const int fd = open(log.c_str(), c.flags);
        ASSERT_GE(fd, 0);
        // The same descriptor is reached through /dev/fd and through /proc/self/fd, and both must
        // give the same result.
        for (const std::string& link : {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
            const WriteResult result = Save(link, "new");
            EXPECT_TRUE(result.ok()) << c.name << ", " << link << ": " << std::strerror(result.error);
            EXPECT_EQ(Read(log), c.after) << c.name << ", " << link;
            // Only the appending row needs the log reset, so that the second link again finds "old
            // line\n".
            if (c.flags & O_APPEND) Put(log, "old line\n");
        }
        close(fd);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"log.txt"});
}

TEST(WriteFailure, TheSentenceNamesTheTrueReason) {
    struct Failure {
        int error;
        WriteStep step;
        bool folderMissing;
        bool oldFileIntact;
        // Given only in the last case; its removal error is then set to ENOSPC as well.
        const char* leftover = nullptr;  // a new file that could not be removed
    };
    struct Case {
        const char* name;
        Failure failure;
        // Text the message must contain; neverSays, when not null, must be absent from it.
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
        {"disk full, and the new file could not be removed",
         {ENOSPC, WriteStep::Write, false, true, "/x/.a.txt.Qx81zT"},
         "磁盘空间不足。\n没有写完的临时文件“/x/.a.txt.Qx81zT”无法删除：磁盘空间不足。请自行删除它。",
         nullptr},
    };
    for (const Case& c : cases) {
        WriteResult result;
        result.error = c.failure.error;
        result.step = c.failure.step;
        result.folderMissing = c.failure.folderMissing;
        result.oldFileIntact = c.failure.oldFileIntact;
        if (c.failure.leftover) {
            // With a leftover set, the message must also name that file and say why it could not
            // be removed.
            result.leftover = c.failure.leftover;
            result.leftoverError = ENOSPC;
        }
        const std::string message = DescribeWriteFailure("/x/a.txt", result);
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        if (c.neverSays) {
            EXPECT_EQ(message.find(c.neverSays), std::string::npos) << c.name << ": " << message;
        }
        // Every message must be valid UTF-8 under the strict check, even with the leftover's path
        // put into it.
        EXPECT_TRUE(TextFromUtf8Strict(message).has_value()) << c.name;
    }
}

}  // namespace
