#pragma once
// What the save dialog shows of each entry in a folder, its icon and its
// type, taken from the entry's kind (drive, folder, file) and its name alone.
// The toolkit's own provider guesses a file's type by reading its first
// bytes, which never returns for some files (/proc/kmsg, a device, a pipe
// whose writer never comes) and would leave the dialog, and the window with
// the unsaved list, hanging when it closes.

#include <QFileIconProvider>

class FileKindIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
