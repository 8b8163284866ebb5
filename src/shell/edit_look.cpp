#include "shell/edit_look.h"

#include <QPalette>
#include <QWidget>

void HideSelectionWithoutFocus(QWidget* editBox) {
    // The toolkit paints the selection of a box without the focus, or in an
    // inactive window, with the inactive colours: make those the colours of
    // unselected text.
    QPalette palette = editBox->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    editBox->setPalette(palette);
}
