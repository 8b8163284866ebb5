#pragma once
// The user's home as the system records it, whatever HOME says, where the
// save dialog opens: on Linux the password database's (home_folder_unix.cpp);
// on Windows, where HOME is not the custom, the documents folder, or the
// profile folder (home_folder_win.cpp). Empty where there is none.

#include <QString>

QString HomeFolderOfRecord();
