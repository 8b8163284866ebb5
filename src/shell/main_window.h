#pragma once
// The program's only window, built from the form description (form.h).
//
// Flow of the program through it: a click on a button hands its bound handler
// to the shell's dispatch; handlers read and write the controls by name
// (controls.h), and the window paints what they wrote at the next processing
// of events. The window's own keyboard handling comes before any control:
// Tab and Shift+Tab walk the tab ring, Esc closes the window, Enter is left to
// the multi-line box and does nothing elsewhere.

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "shell/file_dialog_settings.h"
#include "shell/form.h"
#include "shell/frame_clock.h"

class MainWindow : public QWidget {
public:
    struct Control {
        ControlKind kind;
        QWidget* widget;            // null for the file dialog
        FileDialogSettings dialog;  // the file dialog's settings
    };
    // What the window asks of the shell: to run a clicked button's handler,
    // and to know that the window has closed.
    struct ShellHooks {
        std::function<void(Handler)> dispatch;
        std::function<void()> closed;
    };

    MainWindow(const FormDescription& form, const std::vector<HandlerBinding>& handlers, ShellHooks hooks);

    // The control at that place in form order; null once the window has been
    // closed: its controls are gone for the program from that moment on.
    Control* Find(int formIndex);
    bool IsClosed() const { return closed_; }
    void ShowAndActivate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* CreateControl(const ControlDescription& control, const std::vector<HandlerBinding>& handlers);
    void MoveFocus(QWidget* from, int step);
    void KeepOuterSize();
    QPoint CentredFramePosition() const;

    const WindowDescription& description_;
    ShellHooks hooks_;
    FrameClock frameClock_;
    std::vector<Control> controls_;  // in form order
    std::vector<QWidget*> tabRing_;
    bool closed_ = false;
    bool centredInFrame_ = false;
};

// The window of the running program, or null before loading and after
// shutdown.
MainWindow* CurrentMainWindow();
void SetCurrentMainWindow(MainWindow* window);

// Whether every handler that the form binds is among `handlers`.
bool HandlersAreBound(const FormDescription& form, const std::vector<HandlerBinding>& handlers);
