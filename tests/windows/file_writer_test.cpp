// The file writer on Windows, against real files and the failures Windows
// users meet: a read-only file, a file another program holds open, devices,
// a process killed mid-write, Ctrl+Break. Run under wine here; what every
// system promises is in ../file_writer_promises_test.cpp.

#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <shellapi.h>

#include <cerrno>
#include <string>
#include <vector>

#include "export/file_writer.h"
#include "export/signal_cleanup.h"
#include "export/write_failure.h"
#include "windows/wide_text.h"

namespace {

// Both the child's Sleep and every wait in the parent use this ceiling of 600000 ms, ten minutes,
// so a wait ends only when the awaited event comes or the child dies, never because a time ran out
// first.
constexpr DWORD kCeilingMs = 600000;  // events are waited for, never timed

// Only for paths the tests build themselves; value() is taken without checking whether the
// conversion succeeded.
std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8).value(); }

// A scratch folder of our own, removed afterwards.
class Folder : public ::testing::Test {
public:
    // Names the folder after the process id and a counter that starts at the tick count, so
    // parallel or repeated runs do not collide.
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        for (unsigned attempt = GetTickCount();; ++attempt) {
            root_ = std::wstring(base) + L"writer-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(attempt);
            // A name already taken moves on to the next counter value; any other error fails the
            // ASSERT, which returns from SetUp and ends the loop.
            if (CreateDirectoryW(root_.c_str(), nullptr)) break;
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        }
    }
    void TearDown() override { RemoveAll(root_); }

    // Paths are built and passed around in UTF-8 so the writer's own narrow-string interface is
    // what gets tested; Wide converts them only at the Windows call.
    std::string Path(const std::string& name) const { return Utf8FromWide(root_) + "\\" + name; }
    static std::string Read(const std::string& path) {
        // Shares read and write so that a file a test still holds open can be read; a file that
        // cannot be opened reads as "<missing>", which differs from every expected content.
        const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
        CloseHandle(file);
        return bytes;
    }
    static void Put(const std::string& path, const std::string& bytes) {
        // CREATE_ALWAYS replaces any earlier content; the WriteFile result is not checked, so a
        // later Read is what shows the content.
        const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Every name in the folder, hidden ones too.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((root_ + L"\\*").c_str(), &found);
        // A failed search, such as on a folder already gone, gives an empty list.
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }
    // A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set.
    static DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

    // Calls Open, Write and Commit in that order and returns the first result that is not ok, so a
    // refusal at Open never reaches Write.
    static WriteResult WriteWhole(const std::string& path, const std::string& bytes) {
        SafeFileWriter writer;
        if (WriteResult opened = writer.Open(path); !opened.ok()) return opened;
        if (WriteResult written = writer.Write(bytes); !written.ok()) return written;
        return writer.Commit();
    }

private:
    static void RemoveAll(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                // DeleteFileW refuses a read-only file, so attributes are cleared first; folders
                // are emptied by recursion before RemoveDirectoryW.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveAll(path);
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring root_;
};

using WindowsFileWriter = Folder;

TEST_F(WindowsFileWriter, ANewFileIsNotHiddenLikeItsTemporary) {
    const std::string path = Path("账号.txt");
    ASSERT_TRUE(WriteWhole(path, "new").ok());
    // The writer's temporary file is expected to be hidden; the renamed result must not carry that
    // attribute over.
    EXPECT_FALSE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(WindowsFileWriter, AReplacementKeepsTheOldFilesAttributes) {
    struct Case {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"plain", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {"not archived", FILE_ATTRIBUTE_NORMAL},
    };
    for (const Case& c : cases) {
        const std::string path = Path(std::string(c.name) + ".txt");
        Put(path, "old");
        ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), c.attributes));
        // Read back rather than taken from the case, since Windows may adjust what was set.
        const DWORD before = Attributes(path);
        ASSERT_TRUE(WriteWhole(path, "new").ok()) << c.name;
        EXPECT_EQ(Read(path), "new") << c.name;
        // Only hidden, read-only and system are compared; the archive bit may change when a file
        // is written.
        EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM),
                  before & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM))
            << c.name;
    }
    // Exactly the three replaced files: no temporary survives a commit.
    EXPECT_EQ(Entries().size(), 3u);
}

// A file that holds passwords: an access list that lets nobody in but its
// owner. (Windows keeps the owner-rights entry it is given; wine keeps the
// file's mode, 0600, and shows it as the owner's and the system's.)
TEST_F(WindowsFileWriter, AnOwnerOnlyFileLetsNobodyElseIn) {
    const std::string path = Path("private.txt");
    SafeFileWriter writer;
    // The second argument asks for the owner-only access list checked below.
    ASSERT_TRUE(writer.Open(path, true).ok());
    ASSERT_TRUE(writer.Write("account\tpassword\r\n").ok());
    ASSERT_TRUE(writer.Commit().ok());
    EXPECT_EQ(Read(path), "account\tpassword\r\n");

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // 256 bytes hold a TOKEN_USER followed by the user's SID.
    char buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    LPWSTR me = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &me));
    const std::wstring owner = me;
    LocalFree(me);

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The access list points into the descriptor, so it stays valid until the descriptor is freed.
    ASSERT_EQ(GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // A null access list grants every access to everybody, so it counts as a failure.
    ASSERT_NE(dacl, nullptr) << "no access list lets everybody in";
    for (DWORD k = 0; k < dacl->AceCount; ++k) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, k, reinterpret_cast<void**>(&ace)));
        // Only allow entries are checked; a deny entry lets nobody in.
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        LPWSTR text = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<PSID>(&ace->SidStart), &text));
        const std::wstring sid = text;
        LocalFree(text);
        // The owner's rights, the owner, the system: nobody else.
        EXPECT_TRUE(sid == L"S-1-3-4" || sid == owner || sid == L"S-1-5-18") << Utf8FromWide(sid);
    }
    LocalFree(descriptor);
}

TEST_F(WindowsFileWriter, RefusalsLeaveEverythingAsItWas) {
    Put(Path("readonly.txt"), "kept");
    ASSERT_TRUE(SetFileAttributesW(Wide(Path("readonly.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* name;
        std::string path;
        int error;
        bool folderMissing;
        const char* says;
    } cases[] = {
        {"a read-only file", Path("readonly.txt"), EACCES, false, "没有写入权限"},
        {"a name Windows forbids", Path("a<b>.txt"), EINVAL, false, "文件名不合法"},
    };
    for (const Case& c : cases) {
        const WriteResult result = WriteWhole(c.path, "new");
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.step, WriteStep::Open) << c.name;
        EXPECT_EQ(result.folderMissing, c.folderMissing) << c.name;
        EXPECT_TRUE(result.oldFileIntact) << c.name;
        EXPECT_NE(DescribeWriteFailure(c.path, result).find(c.says), std::string::npos)
            << c.name << ": " << DescribeWriteFailure(c.path, result);
    }
    EXPECT_EQ(Read(Path("readonly.txt")), "kept");
    // Nothing but the original file: a refusal leaves no temporary behind.
    EXPECT_EQ(Entries(), std::vector<std::string>{"readonly.txt"});
}

TEST_F(WindowsFileWriter, AFileAnotherProgramHoldsOpen) {
    const std::string path = Path("held.txt");
    Put(path, "old");
    // Held so that it may be written but not deleted (a viewer that follows
    // the file): replacing it is refused, so it is written in place.
    HANDLE viewer = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteWhole(path, "new").ok());
    CloseHandle(viewer);
    EXPECT_EQ(Read(path), "new");
    // Held without any sharing (an editor that locks it): nothing can be
    // done, and nothing is lost.
    HANDLE editor = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    const WriteResult result = WriteWhole(path, "newer");
    CloseHandle(editor);
    EXPECT_EQ(result.error, EBUSY);
    EXPECT_TRUE(result.oldFileIntact);
    EXPECT_NE(DescribeWriteFailure(path, result).find("文件正被其他程序使用"), std::string::npos);
    // Still the content from the first write; the refused "newer" never reached the file.
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"held.txt"});
}

TEST_F(WindowsFileWriter, DevicesAreWrittenNeverReplaced) {
    // A reserved device name stays a device even with an extension, so "nul.txt" is NUL too.
    for (const char* device : {"NUL", "nul.txt"}) {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(device).ok()) << device;
        EXPECT_TRUE(writer.WritesInPlace()) << device;
        EXPECT_TRUE(writer.Write("bytes").ok()) << device;
        EXPECT_TRUE(writer.Commit().ok()) << device;
    }
}

// The test program started again as a child that writes `path` and stops
// midway: `how` says how it ends.
PROCESS_INFORMATION StartWriter(const std::string& how, const std::string& path, const std::string& ready,
                                DWORD flags) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The path and ready file are quoted because the scratch folder may contain spaces; main reads
    // them back by position.
    std::wstring command = L"\"" + std::wstring(program) + L"\" --writer " + Wide(how) + L" \"" + Wide(path) +
                           L"\" \"" + Wide(ready) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // EXPECT rather than ASSERT, since ASSERT cannot return a value; a failed start returns zeroed
    // handles, and AwaitReady then fails.
    EXPECT_TRUE(
        CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process));
    return process;
}

// Waits for the child to say it is midway (its file `ready` appears).
bool AwaitReady(const std::string& ready, HANDLE child) {
    // The 20 ms wait on the child doubles as the polling pause, and a child that exits before
    // making the ready file, as RunWriter does on a failed Open or Write, ends the wait at once
    // with false.
    for (DWORD waited = 0; waited < kCeilingMs; waited += 20) {
        if (GetFileAttributesW(Wide(ready).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        if (WaitForSingleObject(child, 20) == WAIT_OBJECT_0) return false;
    }
    return false;
}

TEST_F(WindowsFileWriter, AKilledWriterLeavesTheOldFileAndNothingElse) {
    const std::string path = Path("list.txt"), ready = Path("ready");
    Put(path, "old");
    const PROCESS_INFORMATION child = StartWriter("stop", path, ready, 0);
    ASSERT_TRUE(AwaitReady(ready, child.hProcess));
    // TerminateProcess runs none of the child's cleanup, so what is left shows what a crash
    // leaves.
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, kCeilingMs);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // The ready marker is the test's own file and is removed before Entries is checked.
    DeleteFileW(Wide(ready).c_str());
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

TEST_F(WindowsFileWriter, ConsoleEventsRemoveTheNewFileAndEndWithTheStatusAsked) {
    const std::string path = Path("list.txt"), ready = Path("ready");
    Put(path, "old");
    // The event goes through the console that both share; this test is run
    // in one (under a pseudo-terminal, where wine has one).
    DWORD mode = 0;
    // GetConsoleMode fails when standard input is not a console; then one is made, and without
    // either the test is skipped.
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && !AllocConsole()) {
        GTEST_SKIP() << "no console to send events through";
    }
    SetConsoleCtrlHandler(nullptr, TRUE);  // what reaches the child's group must not end this test
    const PROCESS_INFORMATION child = StartWriter("console", path, ready, CREATE_NEW_PROCESS_GROUP);
    ASSERT_TRUE(AwaitReady(ready, child.hProcess));
    // Ctrl+Break reaches a group on Windows; wine delivers Ctrl+C instead.
    DWORD sent = CTRL_BREAK_EVENT;
    // Ctrl+Break is tried first; if it cannot be sent, Ctrl+C is sent instead.
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId)) {
        sent = CTRL_C_EVENT;
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, child.dwProcessId)) << GetLastError();
    }
    ASSERT_EQ(WaitForSingleObject(child.hProcess, kCeilingMs), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    DeleteFileW(Wide(ready).c_str());
    // The child set 128 as the base for its exit status, so Ctrl+C must end it with 130 and
    // Ctrl+Break with 131.
    EXPECT_EQ(status, 128u + (sent == CTRL_BREAK_EVENT ? 3u : 2u));
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"list.txt"});
}

// The child: opens a writer on `path`, writes some, says so by making
// `ready`, and waits to be ended.
int RunWriter(const std::string& how, const std::string& path, const std::string& ready) {
    if (how == "console") {
        SetConsoleCtrlHandler(nullptr, FALSE);  // a new group starts with Ctrl+C ignored
        // 128 is the base the parent test adds 2 or 3 to when it checks the exit status.
        RemoveTemporaryFilesOnSignals(128);
    }
    SafeFileWriter writer;
    // A megabyte of data, so the new file has content but is not committed; exit status 2 on
    // failure makes the parent's AwaitReady return false.
    if (!writer.Open(path).ok() || !writer.Write(std::string(1 << 20, 'x')).ok()) return 2;
    // CREATE_NEW makes the marker; it is closed at once, since its existence alone is the signal.
    const HANDLE said = CreateFileW(Wide(ready).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(said);
    Sleep(kCeilingMs);
    // Reached only if nothing ended the child within the ceiling.
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    // Five arguments with --writer mark a child started by StartWriter; anything else runs the
    // tests.
    if (argc == 5 && std::string(argv[1]) == "--writer") {
        int count = 0;
        // The narrow argv may not hold every character of the paths, such as Chinese names, so
        // they are parsed again from the wide command line; argv[2], "stop" or "console", is plain
        // ASCII.
        LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
        return RunWriter(argv[2], Utf8FromWide(wide[3]), Utf8FromWide(wide[4]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
