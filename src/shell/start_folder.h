#pragma once
// The folder the program was started from. Start-up makes the program's own
// folder the current directory; where the user was stays known for the save
// dialog, which opens there when the user has no usable home folder.

#include <QString>

void RememberFolderAtStart();  // before the current directory changes
QString FolderAtStart();
