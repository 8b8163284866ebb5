// Whole runs through the real window on the offscreen platform.
//   bench_window generate N   click "生成账号" with the initial format and N
//                              accounts; time until the completion message
//   bench_window export N     the same list, then "导出数据" to a file; time
//                              from the confirmed dialog to the success message
//   bench_window export-2gib  1,100,000 lines of 1,000 Chinese characters (a
//                              list of more than 2 GiB) made in the window and
//                              exported; the file must hold every byte of it
// Each prints seconds, accounts per second and peak memory (VmHWM).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "gui_support.h"
#include "program_bindings.h"
#include "shell/app.h"

namespace {

long StatusKb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field) + 1);
    }
    if (status) std::fclose(status);
    return kb;
}

void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Seconds from the click on "生成账号" to the completion message.
double GenerateSeconds() {
    QElapsedTimer clock;
    double seconds = 0;
    ModalDriver driver;
    driver.Then([&](QWidget*) { seconds = clock.nsecsElapsed() / 1e9; });
    clock.start();
    Click(按钮1);
    return seconds;
}

// Seconds from the confirmed save dialog of "导出数据" to the success message.
double ExportSeconds(const QString& path) {
    QElapsedTimer clock;
    double seconds = 0;
    ModalDriver driver;
    driver.Then([&](QWidget* dialog) {
        AcceptSaveDialog(dialog, path);
        clock.start();
    });
    driver.Then([&](QWidget*) { seconds = clock.nsecsElapsed() / 1e9; });
    Click(按钮2);
    return seconds;
}

// Exports the list in the window and prints the figures; for the list of more
// than 2 GiB (`listBytes` > 0), fails unless the file holds every byte.
int Export(long count, qint64 listBytes) {
    QTemporaryDir folder;
    const QString path = folder.filePath("export.txt");
    const long beforeExportKb = StatusKb("VmRSS:");
    ResetPeak();
    const double seconds = ExportSeconds(path);
    const long peakKb = StatusKb("VmHWM:");
    const qint64 written = QFile(path).size();
    const double listMb = written / 1048576.0;
    if (listBytes > 0) {
        std::printf("export of a list of %lld bytes (%.2f GiB): %lld bytes written: %s\n",
                    static_cast<long long>(listBytes), listBytes / 1073741824.0, static_cast<long long>(written),
                    written == listBytes ? "whole" : "NOT WHOLE");
        if (written != listBytes) return 1;
    }
    std::printf(
        "export %ld lines (%.1f MB): %.3f s, peak memory %.1f MB, %.1f MB above the window before the "
        "export (%.1f copies of the list)\n",
        count, listMb, seconds, peakKb / 1024.0, (peakKb - beforeExportKb) / 1024.0,
        (peakKb - beforeExportKb) / 1024.0 / listMb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "export-2gib") != 0)) {
        std::fprintf(stderr, "usage: bench_window generate|export COUNT, or bench_window export-2gib\n");
        return 2;
    }
    // Offscreen unless a platform is asked for (a real X server, where a
    // screen reader can listen).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareProcess();
    BindProgramHooks();
    const std::string mode = argv[1];
    const bool large = mode == "export-2gib";
    const long count = large ? 1100000 : std::atol(argv[2]);
    StartWindow(app, ProgramHandlers());
    SetBox(编辑框5, QString::number(count));
    if (large) {
        SetBox(编辑框3, QStringLiteral("1000"));
        SetBox(编辑框4, QStringLiteral("0"));
    }
    const long baselineKb = StatusKb("VmRSS:");
    const double generateSeconds = GenerateSeconds();
    int status = 0;
    if (mode == "generate") {
        std::printf("generate %ld accounts: %.3f s, %.0f accounts/s, peak memory %.1f MB (%.1f MB before the run)\n",
                    count, generateSeconds, count / generateSeconds, StatusKb("VmHWM:") / 1024.0, baselineKb / 1024.0);
    } else {
        status = Export(count, large ? static_cast<qint64>(count) * 2002 : -1);
    }
    ShutDown();
    return status;
}
