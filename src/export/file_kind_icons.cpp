#include "export/file_kind_icons.h"

#include <QFileInfo>
#include <QMimeDatabase>

QIcon FileKindIcons::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    return icon(File);
}

QString FileKindIcons::type(const QFileInfo& info) const {
    // Only a regular file sends the toolkit to its contents; its words for a
    // drive, a folder, a link or anything else stand.
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
