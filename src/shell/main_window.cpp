#include "shell/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "shell/accessible_interface.h"
#include "shell/icon.h"
#include "shell/label.h"
#include "shell/label_relations.h"
#include "shell/line_box.h"
#include "shell/line_box_accessible.h"
#include "shell/multi_line_box.h"
#include "shell/qt_text.h"
#include "text/cp936.h"

namespace {

MainWindow* g_window = nullptr;

Handler FindHandler(const std::vector<HandlerBinding>& handlers, const char* name) {
    for (const HandlerBinding& binding : handlers) {
        if (std::strcmp(binding.name, name) == 0) return binding.run;
    }
    return nullptr;
}

FileDialogSettings DialogSettings(const FileDialogDescription* form) {
    FileDialogSettings settings;
    if (!form) return settings;
    settings.title = TextFromUtf8Lossy(form->title);
    settings.fileName = TextFromUtf8Lossy(form->fileName);
    settings.filter = TextFromUtf8Lossy(form->filter);
    settings.filterIndex = form->filterIndex;
    settings.initialDirectory = TextFromUtf8Lossy(form->initialDirectory);
    settings.addsExtension = form->addsExtension;
    settings.promptOverwrite = form->promptOverwrite;
    settings.pathMustExist = form->pathMustExist;
    return settings;
}

}  // namespace

MainWindow* CurrentMainWindow() { return g_window; }
void SetCurrentMainWindow(MainWindow* window) { g_window = window; }

bool HandlersAreBound(const FormDescription& form, const std::vector<HandlerBinding>& handlers) {
    return std::all_of(form.controls.begin(), form.controls.end(), [&](const ControlDescription& control) {
        return !control.onClick || FindHandler(handlers, control.onClick);
    });
}

MainWindow::MainWindow(const FormDescription& form, const std::vector<HandlerBinding>& handlers, ShellHooks hooks)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      description_(form.window),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(FromUtf8(description_.caption));
    setWindowIcon(ProgramIcon());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // Until a window manager tells us its frame, the client area is the outer
    // size, and the window stands where its frame will.
    setFixedSize(description_.outerWidth, description_.outerHeight);
    move(CentredFramePosition());

    // Created from the last row of the form up, hidden, then shown; the Tab
    // ring takes them in the order they are made (form.h).
    controls_.resize(form.controls.size());
    std::vector<QWidget*> toShow;
    for (auto control = form.controls.rbegin(); control != form.controls.rend(); ++control) {
        QWidget* widget = CreateControl(*control, handlers);
        controls_[static_cast<std::size_t>(&*control - form.controls.data())] =
            Control{control->name.kind, widget, DialogSettings(control->dialog)};
        if (!widget) continue;
        widget->hide();
        if (control->visible) toShow.push_back(widget);
        if (control->tabStop && !control->disabled && control->visible) tabRing_.push_back(widget);
    }
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const ControlDescription& control = form.controls[i];
        if (control.labelledBy.empty()) continue;
        const int label = FindControl(form, control.labelledBy);
        if (label >= 0 && controls_[i].widget && controls_[static_cast<std::size_t>(label)].widget) {
            TieLabel(controls_[i].widget, controls_[static_cast<std::size_t>(label)].widget);
        }
    }
    for (QWidget* widget : toShow) widget->show();
    if (!tabRing_.empty()) tabRing_.front()->setFocus(Qt::OtherFocusReason);
    // Keys that come while no control has the focus yet (the moment the
    // window shows) reach the window itself: Esc closes it from there too.
    installEventFilter(this);
}

QWidget* MainWindow::CreateControl(const ControlDescription& control, const std::vector<HandlerBinding>& handlers) {
    QWidget* widget = nullptr;
    switch (control.name.kind) {
    case ControlKind::FileDialog: return nullptr;
    case ControlKind::Label: {
        auto* label = new Label(this, frameClock_, control.label);
        label->SetCaption(FromUtf8(control.text));
        widget = label;
        break;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(FromUtf8(control.text), this);
        button->setAutoDefault(false);
        button->setDefault(false);
        if (control.onClick) {
            const Handler run = FindHandler(handlers, control.onClick);
            connect(button, &QPushButton::clicked, this, [this, run] { hooks_.dispatch(run); });
        }
        widget = button;
        break;
    }
    case ControlKind::CheckBox: widget = new QCheckBox(FromUtf8(control.text), this); break;
    case ControlKind::EditBox:
        if (control.edit == EditStyle::MultiLine) {
            auto* list = new MultiLineBox(this, frameClock_);
            list->Replace(FromUtf8(control.text));
            widget = list;
        } else {
            auto* line = new LineBox(FromUtf8(control.text), this);
            line->setAlignment(control.edit == EditStyle::SingleCentred ? Qt::AlignCenter : Qt::AlignLeft);
            UseAccessibleInterface(line, &LineBoxAccessibleFactory);
            widget = line;
        }
        break;
    }
    widget->setObjectName(FromUtf8(control.name.text));
    if (control.accessibleName) widget->setAccessibleName(FromUtf8(control.accessibleName));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setEnabled(!control.disabled);
    widget->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->installEventFilter(this);
    return widget;
}

MainWindow::Control* MainWindow::Find(int formIndex) {
    if (closed_ || formIndex < 0 || static_cast<std::size_t>(formIndex) >= controls_.size()) return nullptr;
    return &controls_[static_cast<std::size_t>(formIndex)];
}

void MainWindow::ShowAndActivate() {
    show();
    activateWindow();
    raise();
}

void MainWindow::MoveFocus(QWidget* from, int step) {
    if (tabRing_.empty()) return;
    auto at = std::find(tabRing_.begin(), tabRing_.end(), from);
    const int size = static_cast<int>(tabRing_.size());
    const int index = at == tabRing_.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - tabRing_.begin());
    tabRing_[static_cast<std::size_t>(((index + step) % size + size) % size)]->setFocus(
        step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    // Alt with any key that types is no mnemonic here (no caption has one)
    // and types nothing, as in a standard edit box: not "-" before a count,
    // not "@" with Shift. AltGr (the third level of German or Polish keys)
    // comes without the Alt modifier, or with Ctrl where a system reports it
    // as Ctrl+Alt, and still types. The window system's own Alt keys (Alt+F4,
    // Alt+Space) never come this way, and keys that type nothing pass.
    const QString typed = key->text();
    const bool types = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
    const bool letterOrDigit =
        (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) || (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
    if ((types || letterOrDigit) && (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier)) {
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
        if (press) MoveFocus(qobject_cast<QWidget*>(watched), key->key() == Qt::Key_Tab ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        if (!description_.escapeCloses) break;
        if (press) close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<MultiLineBox*>(watched)) break;
        return true;  // no default button: Enter presses nothing
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) return;
    closed_ = true;
    controls_.clear();
    tabRing_.clear();
    // The widgets themselves go at shutdown, once no handler can be running
    // inside one of them; from here on the program cannot reach them.
    hooks_.closed();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOuterSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    KeepOuterSize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    KeepOuterSize();
}

QPoint MainWindow::CentredFramePosition() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect full = screen->geometry();  // the whole screen, not the work area
    return {full.x() + (full.width() - description_.outerWidth) / 2,
            full.y() + (full.height() - description_.outerHeight) / 2};
}

// Where a window manager draws a frame, the frame and caption bar count in the
// window's size: the client area gives way to them. Once the frame is known,
// the frame (not the client area) is put at the centre of the screen, once:
// after that the window stays where the user moves it.
void MainWindow::KeepOuterSize() {
    const QWindow* handle = windowHandle();
    if (!handle) return;
    const QMargins frame = handle->frameMargins();
    const QSize client(description_.outerWidth - frame.left() - frame.right(),
                       description_.outerHeight - frame.top() - frame.bottom());
    if (client.isValid() && size() != client) setFixedSize(client);
    if (!centredInFrame_ && !frame.isNull() && isVisible()) {
        centredInFrame_ = true;
        const QPoint centre = CentredFramePosition();
        if (frameGeometry().topLeft() != centre) move(centre);
    }
}
