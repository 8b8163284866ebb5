// 账号生成器: the window, with its two buttons bound to the account builder and
// the export.

#include "program_bindings.h"
#include "shell/app.h"

int main(int argc, char** argv) {
    BindProgramHooks();
    return RunProgram(argc, argv, ProgramHandlers());
}
