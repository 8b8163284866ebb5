/*
 * Keeps a QLineEdit to one line by sending each way text can come in through UpToFirstLineBreak
 * before the base class sees it: the Paste key, the context menu's Paste, a middle-click selection
 * paste, a drop and an input method's commit. The key handler and the rewired menu action both
 * paste through PasteFrom. Drop and input method events are rebuilt around the cut text and passed
 * to QLineEdit. CharacterRect gives character positions to the accessible interface.
 */
#include "shell/line_box.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <limits>

#include "shell/edit_look.h"
#include "shell/line_breaks.h"

// The caption is matched by prefix, so a caption followed by more text, such as a shortcut, still
// matches. Gives null when no entry matches.
QAction* LineBox::PasteAction(QMenu* menu) {
    // The toolkit names the action by its own (translated) caption.
    const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(caption)) return action;
    }
    return nullptr;
}

QRect LineBox::CharacterRect(int offset) const {
    const QString all = text();
    // An offset outside the text gives a null rect, and so does a character of zero width, which
    // is checked next.
    if (offset < 0 || offset >= all.size()) return {};
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(all.mid(offset, 1));
    if (width == 0) return {};
    // The caret's place is known: the character stands as far from it as
    // the text between them is wide.
    const QRect caret = cursorRect();
    // Example: the caret is at offset 3 with its centre at x 40, and the target offset is 5. Then
    // x is 40 plus the width of the first 5 characters minus the width of the first 3, which is 40
    // plus the width of characters 3 and 4.
    const int x = caret.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                  metrics.horizontalAdvance(all.left(cursorPosition()));
    return {x, caret.top(), width, metrics.height()};
}

LineBox::LineBox(const QString& text, QWidget* parent) : QLineEdit(UpToFirstLineBreak(text), parent) {
    setMaxLength(std::numeric_limits<int>::max());  // no limit; this puts the caret at the end
    // This must come after setMaxLength, which leaves the caret at the end.
    setCursorPosition(0);
    HideSelectionWithoutFocus(this);
}

void LineBox::PasteFrom(int clipboardMode) {
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(clipboardMode));
    // With text selected, an empty clipboard still goes through insert and deletes the selection.
    // With no selection and nothing to paste, the box is left unchanged.
    if (!text.isEmpty() || hasSelectedText()) insert(UpToFirstLineBreak(text));
}

void LineBox::keyPressEvent(QKeyEvent* event) {
    // The Paste shortcut is caught here so that the keyboard path is cut at the first line break
    // too.
    if (event == QKeySequence::Paste) {
        PasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineBox::contextMenuEvent(QContextMenuEvent* event) {
    // The toolkit's own menu, with its Paste going through this box.
    QPointer<QMenu> menu = createStandardContextMenu();
    if (QAction* paste = PasteAction(menu)) {
        // Removing every existing connection drops the toolkit's own paste, so only PasteFrom
        // runs. With this box as the context, the new connection goes away if the box is
        // destroyed.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
    }
    // popup returns at once, and the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection of the window system.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The click position is read before deselecting, so the selection's text lands where the
        // user clicked and does not replace the current selection.
        const int at = cursorPositionAt(event->position().toPoint());
        deselect();
        setCursorPosition(at);
        PasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineBox::dropEvent(QDropEvent* event) {
    const QMimeData* dropped = event->mimeData();
    if (!dropped || !dropped->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The incoming mime data is const, so the cut text goes into a local copy of the drop. The
    // result is copied back so the drag source learns what happened.
    QMimeData cut;
    cut.setText(UpToFirstLineBreak(dropped->text()));
    QDropEvent trimmed(event->position(), event->possibleActions(), &cut, event->buttons(), event->modifiers(),
                       event->type());
    QLineEdit::dropEvent(&trimmed);
    event->setDropAction(trimmed.dropAction());
    event->setAccepted(trimmed.isAccepted());
}

void LineBox::inputMethodEvent(QInputMethodEvent* event) {
    // If the commit has no line break, the original event passes untouched. Otherwise it is
    // rebuilt with the same pre-edit, attributes and replacement range, and only the commit is
    // cut.
    const QString commit = UpToFirstLineBreak(event->commitString());
    if (commit.size() == event->commitString().size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent trimmed(event->preeditString(), event->attributes());
    trimmed.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&trimmed);
}
