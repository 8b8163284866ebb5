#pragma once
// The user's home as the system records it, whatever HOME says: on Linux the
// password database's (home_folder.cpp); on Windows, where HOME is not the
// custom, the documents folder, or the profile folder
// (../windows/home_folder.cpp). Empty where there is none.

#include <QString>

QString HomeFolderOfRecord();
