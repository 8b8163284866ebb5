#include "export/export_accounts.h"

#include <QDir>
#include <cerrno>
#include <string>
#include <string_view>

#include "export/save_dialog.h"
#include "export/write_bytes.h"
#include "export/write_failure.h"
#include "shell/controls.h"
#include "shell/message.h"
#include "shell/pump.h"
#include "shell/qt_text.h"
#include "text/cp936.h"

namespace {

// True when code page 936 holds every character of the list; otherwise the
// user is told which character of which line stops it.
bool SavableOrSaid(const Text& list) {
    const auto unsavable = FindUnsavable(list.view());
    if (!unsavable) return true;
    ShowMessage(TextFromUtf8Lossy("数据未导出：第 " + std::to_string(unsavable->line) + " 行的字符" +
                                  DescribeCharacter(unsavable->codePoint) +
                                  "无法以 GBK（代码页 936）保存。\n列表没有改动；请删除或替换这个字符后再导出。"));
    return false;
}

}  // namespace

void ExportAccounts() {
    // A list that cannot be saved is said so before the dialog asks for a
    // file, not after the user has agreed to replace one.
    {
        Text list;
        if (!ReadText(编辑框1, list) || !SavableOrSaid(list)) return;
    }
    FileDialogSettings settings;
    if (!ReadDialogSettings(导出对话框, settings)) return;
    settings.filter = TextFromUtf8Lossy("文本文件(*.txt)|*.txt");
    if (!WriteDialogSettings(导出对话框, settings)) return;
    if (!ShowFileDialog(导出对话框)) return;

    // What is saved is the list as it is now; it is checked again, as an
    // assistive tool may have changed it while the dialog was open.
    Bytes bytes;
    {
        Text list;
        if (!ReadText(编辑框1, list) || !SavableOrSaid(list)) return;
        bytes = TextToBytes(list);
    }

    if (!ReadDialogSettings(导出对话框, settings)) return;
    // A pipe or a device that takes its time keeps the window painted
    // meanwhile, but runs no handler.
    const WriteResult written =
        WriteBytesToFile(settings.fileName, {&bytes}, {&PumpEventsWhileWaiting, kStallSeconds * 1000});
    if (written.ok()) {
        ShowMessage(TextFromUtf8Lossy("数据导出成功！"));
    } else if (written.error == ECANCELED || !DialogOwner()) {
        return;  // the window was closed while the export waited: nothing more to show
    } else {
        // The path as the system writes it ("C:\\...\\a.txt" on Windows).
        const std::string path = QDir::toNativeSeparators(ToQString(settings.fileName)).toStdString();
        ShowMessage(TextFromUtf8Lossy(DescribeWriteFailure(path, written)));
    }
}
