// Prints the centre of every visible control of the main window's form, one
// per line as "NAME X Y" in client-area pixels, for the scripts that drive the
// real window with the mouse: they take the places from the form table too.

#include <cstdio>

#include "shell/form.h"

int main() {
    for (const ControlDescription& control : MainWindowForm().controls) {
        if (!control.visible) continue;
        std::printf("%.*s %d %d\n", static_cast<int>(control.name.text.size()), control.name.text.data(),
                    control.left + control.width / 2, control.top + control.height / 2);
    }
    return 0;
}
