/*
 * The shell's documents folder, else the profile folder where that lookup fails or returns
 * nothing.
 */
#include "export/home_folder.h"

#include <windows.h>

#include <shlobj.h>

namespace {

QString KnownFolder(REFKNOWNFOLDERID folder) {
    PWSTR path = nullptr;
    QString found;
    if (SUCCEEDED(SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &path))) {
        found = QString::fromWCharArray(path);
    }
    // Freed whether or not the lookup succeeded; CoTaskMemFree ignores null.
    CoTaskMemFree(path);
    return found;
}

}  // namespace

QString HomeFolderOfRecord() {
    const QString documents = KnownFolder(FOLDERID_Documents);
    return documents.isEmpty() ? KnownFolder(FOLDERID_Profile) : documents;
}
