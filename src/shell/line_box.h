#pragma once
// A single-line edit box, as a standard system one behaves: it never holds a
// line break (a paste, a drop or an input method's text keeps what comes
// before its first one), its caret starts at 0 with nothing selected, and its
// selection is not shown while it does not have the focus.

#include <QLineEdit>

class QAction;
class QMenu;

class LineBox : public QLineEdit {
    Q_OBJECT

public:
    LineBox(const QString& text, QWidget* parent);

    // The Paste entry of the box's context menu.
    static QAction* PasteAction(QMenu* menu);
    // Where the character at `offset` is drawn, in the box's coordinates;
    // null past the end.
    QRect CharacterRect(int offset) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void PasteFrom(int clipboardMode);
};
