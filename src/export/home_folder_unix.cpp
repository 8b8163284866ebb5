/*
 * Current user's home from the password database; empty where getpwuid finds no entry or folder.
 */
#include "export/home_folder.h"

#include <pwd.h>
#include <unistd.h>
#include <QFile>

QString HomeFolderOfRecord() {
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
}
