/*
 * Builds the window's Chinese failure message from a WriteResult: a line naming the failed step
 * and the path, then a reason, then notes on a lost old file and a temporary file that could not
 * be removed.
 */
#include "export/write_failure.h"

#include <cerrno>
#include <cstring>

#include "text/cp936.h"

namespace {

// Marks the tool's words for its message catalogue; they are translated
// where the tool shows them.
#define N_(words) words

// WordsForFailure scans these rows in order. A null window sentence sends Reason on to the
// system's own text, as happens for EEXIST.
const FailureWords kFailureWords[] = {
    {ENOENT, "无法在这个位置创建文件。", N_("No such file or directory")},
    {ENOTDIR, "路径中有一部分不是文件夹。", N_("Not a directory")},
    {EISDIR, "这是一个文件夹，不是文件。", N_("Is a directory")},
    {EACCES, "没有写入权限。", N_("Access is denied")},
    {EPERM, "没有写入权限。", N_("Access is denied")},
    {EBUSY, "文件正被其他程序使用。", N_("The file is being used by another process")},
    {EEXIST, nullptr, N_("File exists")},
    {ENOSPC, "磁盘空间不足。", N_("There is not enough space on the disk")},
#ifdef EDQUOT  // Windows reports a quota as a full disk
    {EDQUOT, "超出了磁盘配额。", nullptr},
#endif
    {EFBIG, "文件超出了允许的大小。", N_("File too large")},
    {EROFS, "文件系统是只读的。", N_("The media is write protected")},
    {ENAMETOOLONG, "文件名太长。", N_("File name too long")},
    {ELOOP, "符号链接的层数太多。", nullptr},
    {EINVAL, "文件名不合法。", N_("The file name is not valid")},
    {EPIPE, "读取方已经关闭了管道，数据没有全部写出。", N_("The pipe has been ended")},
    {ENXIO, "这个设备不存在。", N_("No such device or address")},
    {ETXTBSY, "这个文件正在被执行，不能写入。", nullptr},
    {ECANCELED, nullptr, N_("Operation canceled")},
    {ENOMEM, nullptr, N_("Not enough memory")},
    {EMFILE, nullptr, N_("Too many open files")},
    {EBADF, nullptr, N_("The handle is invalid")},
    {EILSEQ, nullptr, N_("Invalid or incomplete multibyte or wide character")},
    {EIO, "输入输出错误。", N_("Input/output error")},
};

// Special cases come before the table: a missing folder or a socket wins over any errno, and a
// stall is told with kStallSeconds, e.g. "10 秒内没有写出任何数据：读取方没有在读取。".
std::string Reason(const WriteResult& result) {
    if (result.folderMissing) return "文件夹不存在。";
    if (result.target == TargetKind::Socket) return "这是一个套接字（socket），不是文件，不能写入。";
    // ENXIO on a named pipe means no reader opened it in time; on any other target the table's
    // device sentence applies.
    if (result.error == ENXIO && result.target == TargetKind::NamedPipe) {
        return std::to_string(kStallSeconds) + " 秒内没有读取方打开这个命名管道。";
    }
    if (result.error == ETIMEDOUT) return std::to_string(kStallSeconds) + " 秒内没有写出任何数据：读取方没有在读取。";
    if (const FailureWords* words = WordsForFailure(result.error); words && words->window) return words->window;
    return std::string("系统错误：") + std::strerror(result.error) + "（错误号 " + std::to_string(result.error) +
           "）。";
}

}  // namespace

const FailureWords* WordsForFailure(int error) {
    for (const FailureWords& words : kFailureWords) {
        if (words.error == error) return &words;
    }
    return nullptr;
}

std::string DescribeWriteFailure(const std::string& rawPath, const WriteResult& result) {
    const std::string path = ShowableInMessages(rawPath);
    std::string message;
    // Write and Finish have lines of their own; Open and None both read as failing to create or
    // open the file.
    switch (result.step) {
    case WriteStep::Write: message = "数据导出失败：写入文件“" + path + "”时出错。\n"; break;
    case WriteStep::Finish: message = "数据导出失败：保存文件“" + path + "”时出错。\n"; break;
    default: message = "数据导出失败：无法创建或打开文件“" + path + "”。\n"; break;
    }
    message += Reason(result);
    if (!result.oldFileIntact) message += "\n这个文件是在原处写入的，原来的内容已经不在了。";
    if (!result.leftover.empty()) {
        WriteResult removal;
        removal.error = result.leftoverError;
        // The leftover's reason comes from a result that holds only leftoverError, so
        // folderMissing and the target cannot colour it.
        message += "\n没有写完的临时文件“" + ShowableInMessages(result.leftover) + "”无法删除：" + Reason(removal) +
                   "请自行删除它。";
    }
    return message;
}
