#pragma once
// Access to the controls of the main window by their names (control_names.h).
//
// Every operation returns false, and changes nothing, once the window has been
// closed; a handler that gets false gives up. A name that the form does not
// hold, or holds as another kind of control, is a fault of the program, never
// a closed window: it stops the program with a message. Texts are code page
// 936 (see shell/qt_text.h); the line breaks of the multi-line box read as
// CR LF.

#include "shell/control_names.h"
#include "shell/file_dialog_settings.h"
#include "text/text.h"

bool ReadText(EditBoxName editBox, Text& out);
// Replaces the whole content; the box shows it from its beginning.
bool WriteText(EditBoxName editBox, const Text& text);
// Adds the text at the end, as writing ReadText's result followed by it would,
// but in time that does not grow with the content, and without moving the
// view or the caret. The box is repainted at most about 60 times a second.
// False, as for a closed window, also when the multi-line box is full: the
// text is not added and the user has been told (shell/multi_line_box.h), so the
// caller can end its work as quietly as for a closed window.
bool AppendText(EditBoxName editBox, const Text& text);

// The new caption is painted at the next processing of events, at most about
// 60 times a second.
bool WriteCaption(LabelName label, const Text& caption);
bool ReadCaption(LabelName label, Text& out);

bool ReadChecked(CheckBoxName checkBox, int& out);  // 1 checked, 0 not

bool ReadDialogSettings(FileDialogName fileDialog, FileDialogSettings& out);
bool WriteDialogSettings(FileDialogName fileDialog, const FileDialogSettings& settings);

class QWidget;
// The window that dialogs are shown over, or null once it is closed.
QWidget* DialogOwner();
