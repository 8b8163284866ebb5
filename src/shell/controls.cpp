/*
 * Reads and writes the main window's controls by the names the form gives them. Every operation
 * first goes through Find. Find looks the name up in the form table and stops the program through
 * NoSuchControl when the name is absent or belongs to another kind. Otherwise it returns the live
 * control, or null when there is no current window. An edit box is tried as a MultiLineBox first,
 * then as a QLineEdit; a widget of neither class stops the program too. File dialog settings are
 * kept on the control record itself, not on a widget.
 */
#include "shell/controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <string>

#include "shell/label.h"
#include "shell/main_window.h"
#include "shell/message.h"
#include "shell/multi_line_box.h"
#include "shell/qt_text.h"
#include "text/cp936.h"

namespace {

// The fallback covers any kind value that the switch does not list, so the error message always
// has a word for the kind.
const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label: return "标签";
    case ControlKind::FileDialog: return "文件对话框";
    case ControlKind::Button: return "按钮";
    case ControlKind::EditBox: return "编辑框";
    case ControlKind::CheckBox: return "选择框";
    }
    return "控件";
}

[[noreturn]] void NoSuchControl(std::string_view name, ControlKind kind) {
    // The message is built as UTF-8 and passed through TextFromUtf8Lossy, so an unexpected name
    // still yields a message rather than a second failure.
    StopWithRuntimeError(
        TextFromUtf8Lossy("程序错误：窗口中没有名为“" + std::string(name) + "”的" + KindName(kind) + "。"));
}

// The control, or null once the window is closed. A name that the form does
// not hold as that kind ends the program: it is a fault, not a closed window.
MainWindow::Control* Find(std::string_view name, ControlKind kind) {
    const FormDescription& form = MainWindowForm();
    const int index = FindControl(form, name);
    // The form is checked before the window is asked, so a wrong name stops the program even after
    // the window has closed, when a right name would just give null.
    if (index < 0 || form.controls[static_cast<std::size_t>(index)].name.kind != kind) NoSuchControl(name, kind);
    MainWindow* window = CurrentMainWindow();
    return window ? window->Find(index) : nullptr;
}

// The control's widget as the class its kind is built with.
template <class Widget>
Widget* As(MainWindow::Control* control, std::string_view name) {
    // qobject_cast gives null when the widget is not of that class, and that is treated as the
    // same fault as a wrong name.
    auto* widget = qobject_cast<Widget*>(control->widget);
    if (!widget) NoSuchControl(name, control->kind);
    return widget;
}

}  // namespace

bool ReadText(EditBoxName editBox, Text& out) {
    MainWindow::Control* control = Find(editBox.text, ControlKind::EditBox);
    if (!control) return false;
    if (auto* list = qobject_cast<MultiLineBox*>(control->widget)) {
        out = list->Content();
    } else {
        // Any edit box that is not multi-line must be a QLineEdit; As stops the program otherwise.
        out = ToText(As<QLineEdit>(control, editBox.text)->text());
    }
    return true;
}

bool WriteText(EditBoxName editBox, const Text& text) {
    MainWindow::Control* control = Find(editBox.text, ControlKind::EditBox);
    if (!control) return false;
    if (auto* list = qobject_cast<MultiLineBox*>(control->widget)) {
        list->Replace(ToQString(text));
    } else {
        auto* line = As<QLineEdit>(control, editBox.text);
        line->setText(ToQString(text));
        // After setText the caret sits at the end, so a long line would show its tail; position 0
        // shows it from its beginning.
        line->setCursorPosition(0);
    }
    return true;
}

bool AppendText(EditBoxName editBox, const Text& text) {
    MainWindow::Control* control = Find(editBox.text, ControlKind::EditBox);
    if (!control) return false;
    if (auto* list = qobject_cast<MultiLineBox*>(control->widget)) {
        // Append refuses when the box is full; the false is passed on unchanged, so the caller
        // stops as it would for a closed window.
        if (!list->Append(ToQString(text))) return false;
    } else {
        auto* line = As<QLineEdit>(control, editBox.text);
        // setText moves the caret to the end, so its old position is kept and put back.
        const int cursor = line->cursorPosition();
        line->setText(line->text() + ToQString(text));
        line->setCursorPosition(cursor);
    }
    return true;
}

bool WriteCaption(LabelName label, const Text& caption) {
    MainWindow::Control* control = Find(label.text, ControlKind::Label);
    if (!control) return false;
    As<Label>(control, label.text)->SetCaption(ToQString(caption));
    return true;
}

bool ReadCaption(LabelName label, Text& out) {
    MainWindow::Control* control = Find(label.text, ControlKind::Label);
    if (!control) return false;
    out = ToText(As<Label>(control, label.text)->Caption());
    return true;
}

bool ReadChecked(CheckBoxName checkBox, int& out) {
    MainWindow::Control* control = Find(checkBox.text, ControlKind::CheckBox);
    if (!control) return false;
    out = As<QCheckBox>(control, checkBox.text)->isChecked() ? 1 : 0;
    return true;
}

bool ReadDialogSettings(FileDialogName fileDialog, FileDialogSettings& out) {
    MainWindow::Control* control = Find(fileDialog.text, ControlKind::FileDialog);
    if (!control) return false;
    // A plain copy from the control record, which also works for a file dialog control that is
    // never visible.
    out = control->dialog;
    return true;
}

bool WriteDialogSettings(FileDialogName fileDialog, const FileDialogSettings& settings) {
    MainWindow::Control* control = Find(fileDialog.text, ControlKind::FileDialog);
    if (!control) return false;
    control->dialog = settings;
    return true;
}

QWidget* DialogOwner() {
    MainWindow* window = CurrentMainWindow();
    // A closed window object may still exist, so the closed check keeps dialogs from being shown
    // over it.
    return window && !window->IsClosed() ? window : nullptr;
}
