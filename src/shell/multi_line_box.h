#pragma once
// The multi-line box that holds the account list.
//
// Appends gather in a buffer and go into the document once a frame, so a run
// of a million lines costs a million string appends, not a million document
// edits and repaints. The buffer is put into the document before anything
// reads or replaces the content and before any input reaches the box, so
// every read sees every line and what the user types lands where it is shown.
//
// The toolkit's text document counts its positions in 32 bits and breaks past
// 2^31 - 1 characters (UTF-16 units). The box holds at most kMostCharacters,
// well below that: an append or a paste that would take it further is not
// made, the user is told why, and everything the box held stays, whole lines
// and all, ready to be exported.
//
// As a standard edit control, the box forgets its undo history whenever the
// program writes it: Ctrl+Z (and the menu's 撤消) only ever take back what the
// user typed or pasted since. Every way of breaking a line (Enter with or
// without Shift or Ctrl, a pasted LF, CR, CR LF or Unicode separator) gives a
// line break that reads back as CR LF.

#include <QPlainTextEdit>
#include <QString>

#include "shell/frame_clock.h"
#include "text/text.h"

class MultiLineBox : public QPlainTextEdit, public Paced {
    Q_OBJECT

public:
    static constexpr qsizetype kMostCharacters = 2'000'000'000;
    // What the text document keeps for each block (line) in its tables, as
    // measured on Qt 6.4; a test holds it against the toolkit in use.
    static constexpr std::size_t kBytesPerBlock = 128;

    MultiLineBox(QWidget* parent, FrameClock& clock);

    // Whether a box holding `held` characters (its pending appends included)
    // can take `more`, under the limit `most`.
    static bool HasRoom(qsizetype held, qsizetype more, qsizetype most = kMostCharacters) {
        return more <= most - held;
    }

    // The whole content in code page 936, line breaks as CR LF, made line by
    // line so that no second copy of a long list is held on the way.
    Text Content();
    void Replace(const QString& text);
    // False when the text would take the box past its limit: nothing is added
    // and the user has been told.
    bool Append(const QString& text);
    // A lower limit than kMostCharacters, for trying the limit on a small box.
    void SetMostCharacters(qsizetype most) { most_ = most; }
    void Flush();
    void PresentFrame() override { Flush(); }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void BeforeInput(QEvent* event);
    std::size_t RoomToGrow(qsizetype more) const;
    void ForgetUndo();

    qsizetype Held() const { return document()->characterCount() + pending_.size(); }
    void SayFull() const;

    FrameClock& clock_;
    QString pending_;
    qsizetype most_ = kMostCharacters;
};
