#include "export/write_failure.h"

#include <cerrno>
#include <cstring>

#include "text/cp936.h"

namespace {

std::string Reason(const WriteResult& result) {
    if (result.folderMissing) return "文件夹不存在。";
    if (result.target == TargetKind::Socket) return "这是一个套接字（socket），不是文件，不能写入。";
    switch (result.error) {
    case ENOENT: return "无法在这个位置创建文件。";
    case ENOTDIR: return "路径中有一部分不是文件夹。";
    case EISDIR: return "这是一个文件夹，不是文件。";
    case EACCES:
    case EPERM: return "没有写入权限。";
    case ENOSPC: return "磁盘空间不足。";
#ifdef EDQUOT  // Windows reports a quota as a full disk
    case EDQUOT: return "超出了磁盘配额。";
#endif
    case EFBIG: return "文件超出了允许的大小。";
    case EROFS: return "文件系统是只读的。";
    case ENAMETOOLONG: return "文件名太长。";
    case ELOOP: return "符号链接的层数太多。";
    case ENXIO:
        return result.target == TargetKind::NamedPipe
                   ? std::to_string(kStallSeconds) + " 秒内没有读取方打开这个命名管道。"
                   : std::string("这个设备不存在。");
    case EPIPE: return "读取方已经关闭了管道，数据没有全部写出。";
    case ETIMEDOUT: return std::to_string(kStallSeconds) + " 秒内没有写出任何数据：读取方没有在读取。";
    case ETXTBSY: return "这个文件正在被执行，不能写入。";
    case EIO: return "输入输出错误。";
    case EBUSY: return "文件正被其他程序使用。";
    case EINVAL: return "文件名不合法。";
    default:
        return std::string("系统错误：") + std::strerror(result.error) + "（错误号 " + std::to_string(result.error) +
               "）。";
    }
}

}  // namespace

std::string DescribeWriteFailure(const std::string& rawPath, const WriteResult& result) {
    const std::string path = ShowableInMessages(rawPath);
    std::string message;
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
        message += "\n没有写完的临时文件“" + ShowableInMessages(result.leftover) + "”无法删除：" + Reason(removal) +
                   "请自行删除它。";
    }
    return message;
}
