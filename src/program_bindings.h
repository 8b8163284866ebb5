#pragma once
// What ties the window to the accounts and the export: the two click handlers
// that the form binds, the pump that keeps the window responsive during a run, and
// the removal of a half-written export's temporary file however the program
// ends early. The program's main uses these, and so do the tests and the
// benchmark that run the window as the program runs it.

#include <vector>

#include "shell/form.h"

// "生成账号" and "导出数据", by the names the form binds them under.
const std::vector<HandlerBinding>& ProgramHandlers();

// The hooks the shell calls: the generators' pump, and the clean-up on a
// signal, a crash or a fatal stop. Before the window is loaded.
void BindProgramHooks();
