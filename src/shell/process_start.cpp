/*
 * The folder is recorded once; after that, later calls keep it.
 */
#include "shell/process_start.h"

#include <QDir>

namespace {

QString g_folderAtStart;

}  // namespace

void RememberFolderAtStart() {
    if (g_folderAtStart.isEmpty()) g_folderAtStart = QDir::currentPath();
}

QString FolderAtStart() { return g_folderAtStart; }
