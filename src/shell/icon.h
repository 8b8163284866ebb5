#pragma once
// The program's icon: a blue card with a list of accounts and an "@" badge,
// drawn at any size: the window takes it at 16, 24, 32 and 48 pixels, and it
// is installed at every size that desktops and software centres show.

#include <QIcon>
#include <QImage>

inline constexpr int kInstalledIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QImage DrawProgramIcon(int size);
QIcon ProgramIcon();
