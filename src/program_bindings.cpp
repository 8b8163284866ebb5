/*
 * Supplies the form's two click handlers by name and sets the hooks the shell calls.
 */
#include "program_bindings.h"

#include "accounts/builder.h"
#include "accounts/pump.h"
#include "export/export_accounts.h"
#include "export/signal_cleanup.h"
#include "export/temporary_files.h"
#include "shell/fatal_stop.h"
#include "shell/pump.h"

const std::vector<HandlerBinding>& ProgramHandlers() {
    static const std::vector<HandlerBinding> handlers{{"GenerateAccounts", &GenerateAccounts},
                                                      {"ExportAccounts", &ExportAccounts}};
    return handlers;
}

void BindProgramHooks() {
    SetPumpHook(&PumpEventsForWork);
    // With status base 0, a signal still ends the process by itself once the temporary files are
    // removed.
    RemoveTemporaryFilesOnSignals(0);
    SetFatalCleanup(&RemoveTemporaryFiles);
}
