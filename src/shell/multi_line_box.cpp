#include "shell/multi_line_box.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "shell/edit_look.h"
#include "shell/line_breaks.h"
#include "shell/memory.h"
#include "shell/message.h"
#include "text/cp936.h"

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::FocusIn: return true;
    default: return false;
    }
}

}  // namespace

MultiLineBox::MultiLineBox(QWidget* parent, FrameClock& clock) : QPlainTextEdit(parent), clock_(clock) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    HideSelectionWithoutFocus(this);
    ForgetUndo();
}

// Undo stays off while only the program writes, and comes on when the user
// does something to the box; turning it off clears the history.
void MultiLineBox::ForgetUndo() {
    if (document()->isUndoRedoEnabled()) document()->setUndoRedoEnabled(false);
}

void MultiLineBox::BeforeInput(QEvent* event) {
    if (!IsInput(event->type())) return;
    Flush();
    if (!document()->isUndoRedoEnabled()) document()->setUndoRedoEnabled(true);
}

Text MultiLineBox::Content() {
    Flush();
    const QTextDocument* doc = document();
    // Untouched room costs no memory; this is enough for a list of Chinese text.
    TextBuilder out(static_cast<std::size_t>(doc->characterCount()) * 2);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) out.Append(kLineEnd);
        const QString line = block.text();
        // A line separator that got in all the same shows as a line break,
        // and reads as one.
        QStringView rest(line);
        for (qsizetype at; (at = rest.indexOf(QChar::LineSeparator)) >= 0; rest = rest.mid(at + 1)) {
            AppendCp936(out, std::u16string_view(rest.utf16(), static_cast<std::size_t>(at)));
            out.Append(kLineEnd);
        }
        AppendCp936(out, std::u16string_view(rest.utf16(), static_cast<std::size_t>(rest.size())));
    }
    return out.Finish();
}

void MultiLineBox::Replace(const QString& text) {
    pending_.clear();
    ForgetUndo();
    setPlainText(text);
}

bool MultiLineBox::Append(const QString& text) {
    if (!HasRoom(Held(), text.size(), most_)) {
        SayFull();
        return false;
    }
    pending_ += text;
    clock_.Request(this);
    return true;
}

void MultiLineBox::SayFull() const {
    ShowMessage(
        TextFromUtf8Lossy("列表已满：列表最多能容纳 " + std::to_string(most_) +
                          " 个字符（UTF-16 单元），这段文字放不下，没有加入。\n列表里原有的内容都在，可以导出。"));
}

namespace {

// The power of two at or above n: the capacities the document's text and its
// tables grow through.
std::size_t Capacity(std::size_t n) {
    std::size_t capacity = 1;
    while (capacity < n) capacity *= 2;
    return capacity;
}

}  // namespace

// What the document will ask for beyond what it holds as it takes `more`
// characters, in `more` / 2 blocks at most: its text (two bytes a character)
// and its tables of blocks (kBytesPerBlock a block) each grow by doubling,
// asking for as much again as they hold when they pass a power of two, and
// nothing while they do not.
std::size_t MultiLineBox::RoomToGrow(qsizetype more) const {
    const QTextDocument* doc = document();
    const std::size_t characters = static_cast<std::size_t>(doc->characterCount());
    const std::size_t blocks = static_cast<std::size_t>(doc->blockCount());
    const std::size_t added = static_cast<std::size_t>(more);
    std::size_t room = 0;
    if (Capacity(characters + added) != Capacity(characters)) room += Capacity(characters + added) * sizeof(QChar);
    if (Capacity(blocks + added / 2) != Capacity(blocks)) room += Capacity(blocks + added / 2) * kBytesPerBlock;
    return room;
}

void MultiLineBox::Flush() {
    if (pending_.isEmpty()) return;
    if (const std::size_t room = RoomToGrow(pending_.size())) EnsureRoomFor(room);
    ForgetUndo();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(pending_);
    pending_.clear();
}

bool MultiLineBox::event(QEvent* event) {
    BeforeInput(event);
    return QPlainTextEdit::event(event);
}

bool MultiLineBox::viewportEvent(QEvent* event) {
    BeforeInput(event);
    return QPlainTextEdit::viewportEvent(event);
}

void MultiLineBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter and Ctrl+Enter would put a line separator into the line;
    // here they break it as Enter does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & Qt::KeypadModifier, event->text(),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(WithPlainLineBreaks(source->text()));
    // What the paste replaces makes room for it.
    const qsizetype replaced = textCursor().selectionEnd() - textCursor().selectionStart();
    if (!HasRoom(Held() - replaced, plain.text().size(), most_)) {
        SayFull();
        return;
    }
    QPlainTextEdit::insertFromMimeData(&plain);
}
