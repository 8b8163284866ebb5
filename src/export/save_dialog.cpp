#include "export/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

#include "export/file_kind_icons.h"
#include "export/home_folder.h"
#include "shell/controls.h"
#include "shell/process_start.h"
#include "shell/qt_text.h"

namespace {

struct FileType {
    QString nameFilter;  // as the dialog lists it
    QString extension;   // of the first pattern, without the dot
};

// "文本文件(*.txt)|*.txt" gives one type; every "|" separates two items and an
// empty item ends the list.
QList<FileType> ParseFilter(const QString& filter) {
    QList<FileType> types;
    const QStringList items = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString& description = items[i];
        if (description.isEmpty()) break;
        const QString patterns = QString(items[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        FileType type;
        // The dialog reads the patterns from a closing "(...)"; keep a
        // description that already ends so, as "文本文件(*.txt)" does.
        type.nameFilter = description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))
                              ? description
                              : description + QStringLiteral(" (") + patterns + QLatin1Char(')');
        const QString first = patterns.section(QLatin1Char(' '), 0, 0);
        if (first.startsWith(QStringLiteral("*."))) {
            const QString extension = first.mid(2);
            if (!extension.contains(QRegularExpression(QStringLiteral("[*?\\[]")))) type.extension = extension;
        }
        types.append(type);
    }
    return types;
}

bool Usable(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

// Where the first save dialog opens: the documents folder of the user's home,
// or the home itself; without a usable HOME, the home of record
// (export/home_folder.h); failing that, the folder the program was started from (the
// program's own folder, once installed, is no place for a user's file).
QString StartingFolder() {
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (Usable(home)) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return Usable(documents) ? documents : home;
    }
    if (const QString recorded = HomeFolderOfRecord(); Usable(recorded)) return recorded;
    if (Usable(FolderAtStart())) return FolderAtStart();
    return QDir::rootPath();
}

// The toolkit's dialog accepts a name in a folder that does not exist; this
// one says so and stays open.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* owner, bool pathMustExist) : QFileDialog(owner), pathMustExist_(pathMustExist) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (pathMustExist_ && !chosen.isEmpty()) {
            const QFileInfo file(chosen.first());
            if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("文件夹“%1”不存在。\n请选择一个已有的文件夹。")
                                         .arg(QDir::toNativeSeparators(file.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
};

}  // namespace

bool ShowFileDialog(FileDialogName fileDialog) {
    FileDialogSettings settings;
    if (!ReadDialogSettings(fileDialog, settings)) return false;

    SaveDialog dialog(DialogOwner(), settings.pathMustExist);
#ifndef _WIN32
    // The toolkit's own dialog, the same on a bare X server and under any
    // desktop theme. Windows shows its own common save dialog, in its own
    // words, with the settings below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    // Outlives every dialog: the dialog's folder model asks it from a thread
    // of its own, which may still be at work while the dialog goes away.
    static FileKindIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.promptOverwrite);
    if (!settings.title.empty()) dialog.setWindowTitle(ToQString(settings.title));

    const QList<FileType> types = ParseFilter(ToQString(settings.filter));
    if (!types.isEmpty()) {
        QStringList filters;
        for (const FileType& type : types) filters << type.nameFilter;
        dialog.setNameFilters(filters);
        const FileType& preselected = types[qBound(0, settings.filterIndex, static_cast<int>(types.size()) - 1)];
        dialog.selectNameFilter(preselected.nameFilter);
        if (settings.addsExtension) dialog.setDefaultSuffix(preselected.extension);
    }

    const QString fileName = ToQString(settings.fileName);
    const QString folder = ToQString(settings.initialDirectory);
    dialog.setDirectory(!folder.isEmpty() ? folder : StartingFolder());
    if (!fileName.isEmpty()) dialog.selectFile(fileName);

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    // Read again: the window may have changed the settings meanwhile.
    if (!ReadDialogSettings(fileDialog, settings)) return false;
    settings.fileName = ToText(QFileInfo(chosen.first()).absoluteFilePath());
    return WriteDialogSettings(fileDialog, settings);
}
