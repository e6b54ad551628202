// Runs the transfer saved in FOLDER through the main window, as a user does with
// the progress tab's Start button (the configuration restored, both grids open, the
// log view filled by the window's runner), on the offscreen platform, and prints
// the window process's peak resident memory, the run's time and its outcome:
//
//   bench_window FOLDER
//   -> window: ok, 1000000 rows in 41.2 s, log 5000 lines, peak RSS 123456 KiB
//
// Message boxes go to standard error instead of waiting for a click.
#include "app/mainform.h"
#include "app/transferrun.h"
#include "catalogue/dm1.h"
#include "db/largebuffers.h"
#include "ui/prompter.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <cstdio>
#include <sys/resource.h>

using namespace movaro;

namespace {

class PrintingPrompter : public Prompter {
public:
    void information(QWidget*, const QString&, const QString& text) override { print("information", text); }
    void error(QWidget*, const QString&, const QString& text) override
    {
        print("error", text);
        failed = true;
    }
    bool confirm(QWidget*, const QString&, const QString& text) override
    {
        print("confirm", text);
        return true;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    int exec(QDialog*) override { return 0; }
    bool openDocument(const QString&) override { return false; }
    bool failed = false;

private:
    static void print(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "bench_window: %s: %s\n", kind, text.toUtf8().constData());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_window FOLDER\n");
        return 2;
    }
    qputenv("MOVARO_HOME", argv[1]);
    movaro::db::returnLargeBuffersWhenFreed();
    QApplication app(argc, argv);
    PrintingPrompter prompter;
    setPrompter(&prompter);
    Form1 = new TForm1;
    DM = new TDM;
    Form1->show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(Form1->transferRunner, &TransferRunner::finished, &loop, &QEventLoop::quit);
    Form1->btnRunPriebehClick();
    if (Form1->transferRunner->running())
        loop.exec();
    const double seconds = clock.elapsed() / 1000.0;

    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const QString rows = Form1->lblPriebeh->text();
    std::printf("window: %s, %s rows in %.1f s, log %d lines, peak RSS %ld KiB\n", prompter.failed ? "failed" : "ok",
                rows.toUtf8().constData(), seconds, Form1->memPriebeh->document()->blockCount(), long(use.ru_maxrss));
    delete Form1;
    Form1 = nullptr;
    delete DM;
    DM = nullptr;
    setPrompter(nullptr);
    return prompter.failed ? 1 : 0;
}
