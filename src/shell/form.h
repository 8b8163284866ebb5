#pragma once
// The description of the main window: the window's own settings, then its
// controls in form order. The window is built from this table alone
// (main_window.cpp); handlers are bound by the names given here.
//
// The controls are made from the last row to the first, and Tab goes through
// those with a tab stop in that same order: the last row's control (the
// account list) has the focus first.

#include <array>
#include <string_view>

#include "shell/control_names.h"

enum class LabelStyle {
    NotALabel,
    Plain,       // no border
    StatusLine,  // a thin single-line border; read out as the window's status line
};

enum class EditStyle {
    NotAnEdit,
    MultiLine,  // Enter breaks the line, no word wrap, both scroll bars
    SingleCentred,
    SingleLeft,
};

// The stored settings of the save dialog that a file dialog control shows.
struct FileDialogDescription {
    const char* title;
    const char* fileName;
    const char* filter;
    int filterIndex;
    const char* initialDirectory;
    // The form's "default extension" holds the filter text itself rather than
    // an extension; all it says is that a name typed without an extension
    // gets the one of the preselected file type.
    bool addsExtension;
    bool promptOverwrite, pathMustExist;
};

struct ControlDescription {
    ControlName name;                 // and its kind
    int left, top, width, height;     // in the window's client area
    bool visible, disabled, tabStop;  // tabStop: in the Tab ring (see above)
    const char* text;                 // initial text or caption, UTF-8
    const char* onClick;              // the handler bound to a click, or nullptr
    EditStyle edit;
    LabelStyle label;
    const FileDialogDescription* dialog;  // file dialogs only
    // What a screen reader calls the control: for an edit box, the caption
    // beside it; null where the control's own caption says it.
    const char* accessibleName;
    // The control whose caption labels this one, as a screen reader tells
    // it before the name; empty for none.
    std::string_view labelledBy;
};

struct WindowDescription {
    const char* caption;
    int outerWidth, outerHeight;  // frame and caption bar included
    bool escapeCloses;
};

struct FormDescription {
    WindowDescription window;
    std::array<ControlDescription, 16> controls;
};

const FormDescription& MainWindowForm();

// The place of the control of that name in form order, or -1 when the form
// has none.
int FindControl(const FormDescription& form, std::string_view name);

// A routine of the program that a click can run.
using Handler = void (*)();
struct HandlerBinding {
    const char* name;  // as the form names it
    Handler run;
};
