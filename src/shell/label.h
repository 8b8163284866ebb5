#pragma once
// A label drawn by the program: the button-face colour, the caption in the
// button-text colour (black, unless the desktop's palette is a dark one) on
// one line, left-aligned and centred vertically, "&" shown as it is. The
// status line has a thin line around it, and a screen reader reads it as the
// window's status line; every label reads as its caption, and says what it
// labels (label_relations.h).
//
// A new caption is painted, and told to screen readers, at the next frame:
// a run that writes the status line for every account sends them at most one
// change a frame, and always its last caption.

#include <QString>
#include <QWidget>

#include "shell/form.h"
#include "shell/frame_clock.h"

class Label : public QWidget, public Paced {
    Q_OBJECT

public:
    Label(QWidget* parent, FrameClock& clock, LabelStyle style);

    const QString& Caption() const { return caption_; }
    // Painted and announced at the next processing of events (frame paced).
    void SetCaption(const QString& caption);
    void PresentFrame() override;
    bool IsStatusLine() const { return style_ == LabelStyle::StatusLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameClock& clock_;
    QString caption_;
    LabelStyle style_;
};
