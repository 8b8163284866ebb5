#pragma once
// What a file dialog control of the form keeps for the save dialog it shows.

#include "text/text.h"

struct FileDialogSettings {
    Text title;
    Text fileName;        // the full path after a confirmed dialog
    Text filter;          // "description|pattern|description|pattern"
    int filterIndex = 0;  // the file type preselected, from 0
    Text initialDirectory;
    bool addsExtension = true;  // a bare name gets the preselected type's extension
    bool promptOverwrite = true;
    bool pathMustExist = true;
};
