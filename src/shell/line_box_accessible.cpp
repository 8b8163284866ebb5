/*
 * Gives LineBox a screen-reader interface that adds the text and editable-text interfaces to
 * QAccessibleWidget and answers from the box's own QLineEdit state. The value, text reads, caret
 * and selection map straight onto the box. setText for the value, insertText and replaceText each
 * cut the incoming text at its first line break. Relations add the label ties from
 * label_relations. The factory builds this interface only for a LineBox.
 */
#include "shell/line_box_accessible.h"

#include <QAccessibleWidget>

#include "shell/label_relations.h"
#include "shell/line_box.h"
#include "shell/line_breaks.h"

namespace {

class LineBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit LineBoxAccessible(LineBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    LineBox* Box() const { return static_cast<LineBox*>(widget()); }

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value) return Box()->text();
        return QAccessibleWidget::text(which);
    }
    void setText(QAccessible::Text which, const QString& text) override {
        // Only the value is the box's text, and writing it cuts at the first line break. Name and
        // description fall through to the widget's defaults.
        if (which != QAccessible::Value) return QAccessibleWidget::setText(which, text);
        Box()->setText(UpToFirstLineBreak(text));
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // editable and readOnly always come out opposite, both from the box's read-only flag.
        state.editable = !Box()->isReadOnly();
        state.readOnly = Box()->isReadOnly();
        state.selectableText = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The two text interfaces can be reached only through this cast. Any other type goes to
        // the widget's default.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    AccessibleRelations relations(QAccessible::Relation match) const override {
        AccessibleRelations relations = QAccessibleWidget::relations(match);
        AddLabelTies(Box(), match, relations);
        return relations;
    }

    // Text.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // The box has no text attributes, so each offset is reported as an empty run of its own.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }
    int cursorPosition() const override { return Box()->cursorPosition(); }
    QRect characterRect(int offset) const override {
        const QRect local = Box()->CharacterRect(offset);
        // CharacterRect's box coordinates are turned into screen coordinates. A null rect stays an
        // empty QRect.
        return local.isNull() ? QRect() : QRect(Box()->mapToGlobal(local.topLeft()), local.size());
    }
    // A QLineEdit holds at most one selection, so the count is 0 or 1.
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint& point) const override {
        return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Any index other than 0, or no selection, reports 0 to 0. Example: a selection starting
        // at 2 with the text "abc" reports 2 to 5.
        if (selectionIndex != 0 || !Box()->hasSelectedText()) return;
        *startOffset = Box()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(Box()->selectedText().size());
    }
    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset) return QString();
        // mid clamps a range that runs past the end, so an end beyond the text gives the text up
        // to its end.
        return Box()->text().mid(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Box()->deselect();
    }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        // setSelection takes a start and a length, so the offsets 2 to 5 become setSelection(2,
        // 3).
        if (selectionIndex == 0) Box()->setSelection(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Box()->text().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Moving the caret to the end and then to the start makes the box scroll both into view as
        // far as its width allows. The start is shown last, and the caret is left at startIndex.
        Box()->setCursorPosition(endIndex);
        Box()->setCursorPosition(startIndex);
    }

    // Editable text: as typing would, a line break and what follows it stay
    // out of the box.
    void deleteText(int startOffset, int endOffset) override {
        // Example: with the text "abcdef", deleteText(1, 3) leaves "adef".
        Box()->setText(Box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        // Example: inserting "x\ny" at offset 2 of "abcd" gives "abxcd", because everything from
        // the line break on is dropped.
        Box()->setText(Box()->text().insert(offset, UpToFirstLineBreak(text)));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Box()->setText(Box()->text().replace(startOffset, endOffset - startOffset, UpToFirstLineBreak(text)));
    }
};

}  // namespace

QAccessibleInterface* LineBoxAccessibleFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<LineBox*>(object);
    // Any object that is not a LineBox gets null.
    return box ? new LineBoxAccessible(box) : nullptr;
}
