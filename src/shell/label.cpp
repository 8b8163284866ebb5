/*
 * Paints a caption, either plainly or as a status line with a thin border, and presents it to
 * screen readers. SetCaption only stores the text and asks the FrameClock for a frame. The repaint
 * and the accessibility notice both happen in PresentFrame, so many captions set between frames
 * cost one of each. The accessible interface comes from a factory that answers only for Label
 * objects.
 */
#include "shell/label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include "shell/accessible_interface.h"
#include "shell/label_relations.h"

namespace {

// What a screen reader sees of a label: its caption, as plain text or, for
// the status line, as a status bar.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(Label* label)
        : QAccessibleWidget(label, label->IsStatusLine() ? QAccessible::StatusBar : QAccessible::StaticText) {}

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name || which == QAccessible::Value) {
            // Both Name and Value return the live caption, so a screen reader gets the current
            // text whichever one it asks for.
            return static_cast<const Label*>(widget())->Caption();
        }
        return QAccessibleWidget::text(which);
    }
    AccessibleRelations relations(QAccessible::Relation match) const override {
        AccessibleRelations relations = QAccessibleWidget::relations(match);
        AddLabelTies(widget(), match, relations);
        return relations;
    }
};

QAccessibleInterface* LabelAccessibleFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<Label*>(object);
    return label ? new LabelAccessible(label) : nullptr;
}

}  // namespace

Label::Label(QWidget* parent, FrameClock& clock, LabelStyle style) : QWidget(parent), clock_(clock), style_(style) {
    // With no focus, Tab passes over labels.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle itself, so the toolkit need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UseAccessibleInterface(this, &LabelAccessibleFactory);
}

void Label::SetCaption(const QString& caption) {
    caption_ = caption;
    clock_.Request(this);
}

void Label::PresentFrame() {
    update();
    // Once a frame at most, so told whether or not a screen reader listens.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QRect textArea = rect();
    if (IsStatusLine()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The rectangle shrunk by one pixel keeps the border inside the widget: at 376×32 it runs
        // from 0 to 375 and from 0 to 31, and the text area then loses one pixel on each side.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        textArea.adjust(1, 1, -1, -1);
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    // The caption is drawn on a single line, left-aligned and vertically centred; text longer than
    // the area is cut off.
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}
