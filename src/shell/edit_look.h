#pragma once
// What the edit boxes share in looks: as a standard edit control, a box shows
// its selection only while it has the focus and its window is active.

class QWidget;

void HideSelectionWithoutFocus(QWidget* editBox);
