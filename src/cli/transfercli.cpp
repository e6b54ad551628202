// movaro-transfer: runs the saved transfer configuration of a folder without a
// window. Log lines go to standard output; the progress bar and errors go to
// standard error. Exit status: 0 done, 1 the run or its set-up failed, 2 wrong
// arguments, 130 stopped by Ctrl+C (the rows copied so far stay stored).
#include "workbench/savedtransfer.h"
#include "workbench/transfercheck.h"
#include "catalogue/programdir.h"
#include "db/dberror.h"
#include "db/largebuffers.h"
#include "lang/builtinlng.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <thread>
#include <unistd.h>

using namespace movaro;

namespace {

// The signal handler only writes a byte here (all it may safely do); a thread
// reads it and stops the run, which interrupts a call waiting on a server.
int stopPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char b = 's';
    // The handler writes a single byte and ignores the result of the write.
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &b, 1);
}

// A message of the main window in the chosen language, from its built-in table
// (rows "Id;Componame;Formname;Typecompo;Text_sk;Text_cz;"); empty text when the
// table has no row of that name.
QString windowMessage(const QString& name, bool slovak)
{
    // The table is split on runs of CR and LF, and empty lines are skipped. Field 1 is Componame,
    // field 4 is the Slovak text and field 5 is the Czech text.
    for (const QString& line : sMain_Lng().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() >= 6 && f[1] == name)
            return slovak ? f[4] : f[5];
    }
    return {};
}

// Keeps log lines on standard output from breaking into the progress bar on standard error: every
// batch of lines clears the bar first and redraws it afterwards.
class Terminal {
public:
    // The bar is drawn only when it was requested and standard error is a terminal, so redirected
    // output gets no carriage-return bar text.
    explicit Terminal(bool bar) : bar_(bar && isatty(fileno(stderr))) {}

    void lines(const QStringList& lines)
    {
        clearBar();
        // The total in characters, newlines included, is used only to reserve the buffer.
        qsizetype size = 0;
        for (const QString& l : lines)
            size += l.size() + 1;
        QString text;
        text.reserve(size);
        for (const QString& l : lines)
            text.append(l).append(QLatin1Char('\n'));
        const QByteArray out = text.toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        drawBar();
    }

    void progress(const TransferProgress& p)
    {
        // The last progress is remembered so that lines() can redraw the bar after printing.
        last_ = p;
        drawBar();
    }

    void done() { clearBar(); }

private:
    void drawBar()
    {
        // Nothing is drawn until a positive maximum is known.
        if (!bar_ || last_.iMax <= 0)
            return;
        constexpr int width = 40;
        // Example: iPos 250 and iMax 1000 give part 0.25 and 10 '#' out of 40, ending in " 25%
        // 250 / 1000". A position past the maximum is capped at 100%.
        const double part = std::min(1.0, double(last_.iPos) / double(last_.iMax));
        const int filled = int(part * width);
        QByteArray b = "\r[" + QByteArray(filled, '#') + QByteArray(width - filled, '-') + "] ";
        b += QByteArray::number(int(part * 100)).rightJustified(3, ' ') + "%  " + QByteArray::number(last_.iPos) + " / " + QByteArray::number(last_.iMax);
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        std::fflush(stderr);
        shown_ = true;
    }
    void clearBar()
    {
        if (shown_) {
            // "\r\033[K" moves back to column 0 and erases the rest of the line.
            std::fputs("\r\033[K", stderr);
            shown_ = false;
        }
    }

    bool bar_;
    bool shown_ = false;
    TransferProgress last_;
};

} // namespace

int main(int argc, char** argv)
{
    movaro::db::returnLargeBuffersWhenFreed();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movaro-transfer"));

    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral(
        "Runs the transfer saved in FOLDER (RepCfg.ini, its five companions and the catalogue RepConn.ini) "
        "without a window. FOLDER defaults to the program folder ($MOVARO_HOME or the executable's folder)."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Folder of the saved configuration."), QStringLiteral("[FOLDER]"));
    const QCommandLineOption commitOpt(QStringList{QStringLiteral("c"), QStringLiteral("commit-every")},
                                       QStringLiteral("Commit every N rows through the target's bulk path; 0 stores each row "
                                                      "on its own. Default: the configuration's CommitEvery."),
                                       QStringLiteral("N"));
    const QCommandLineOption noRowLog(QStringLiteral("no-row-log"),
                                      QStringLiteral("Leave out the per-row \"[FIELD]=value\" log lines."));
    const QCommandLineOption quiet(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("No progress bar."));
    const QCommandLineOption slovak(QStringLiteral("sk"), QStringLiteral("Log lines, run errors, the summary and the check in Slovak."));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Check the mapping instead of running it: list what would fail (errors) "
                                                  "or may lose data (warnings); exit 1 when there are errors."));
    const QCommandLineOption rejectOpt(QStringLiteral("reject"),
                                       QStringLiteral("Skip a bad row and write it to FILE (CSV) instead of stopping. "
                                                      "Default: the configuration's RejectFile, if any."),
                                       QStringLiteral("FILE"));
    cl.addOptions({commitOpt, noRowLog, quiet, slovak, check, rejectOpt});
    cl.process(app);

    const QStringList args = cl.positionalArguments();
    // More than one positional argument exits with status 2 before anything is loaded.
    if (args.size() > 1) {
        std::fprintf(stderr, "movaro-transfer: one folder expected, %d given\n", int(args.size()));
        return 2;
    }
    const QString folder = args.isEmpty() ? programDir() : args.first();
    // A value of -1 keeps the configuration's CommitEvery, while 0 is a valid choice.
    int commitEvery = -1;  // the configuration's setting
    if (cl.isSet(commitOpt)) {
        bool ok = false;
        commitEvery = cl.value(commitOpt).toInt(&ok);
        // Input such as "10k" fails the conversion, and "-3" is below zero; both exit with 2.
        if (!ok || commitEvery < 0) {
            std::fprintf(stderr, "movaro-transfer: --commit-every needs a whole number >= 0, not \"%s\"\n",
                         cl.value(commitOpt).toUtf8().constData());
            return 2;
        }
    }

    SavedTransfer saved;
    try {
        saved = loadSavedTransfer(folder);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "movaro-transfer: %s\n", db::readableText(e.text()).toUtf8().constData());
        return 1;
    }
    TransferSetup& s = saved.setup;
    if (commitEvery >= 0)
        s.commitEvery = commitEvery;
    s.rowLog = !cl.isSet(noRowLog);
    s.startText = windowMessage(QStringLiteral("rsStartPrevodu"), cl.isSet(slovak));
    s.endText = windowMessage(QStringLiteral("rsKoniecPrevodu"), cl.isSet(slovak));
    if (cl.isSet(slovak))
        s.texts = [](const QString& name) { return windowMessage(name, true); };
    s.summaryText = windowMessage(QStringLiteral("rsSuhrnPrevodu"), cl.isSet(slovak));
    s.skipText = windowMessage(QStringLiteral("rsRiadokVynechany"), cl.isSet(slovak));
    if (cl.isSet(rejectOpt))
        s.rejectFile = cl.value(rejectOpt);

    if (cl.isSet(check)) {
        const MappingFindings findings = checkTransferSetup(s);
        const auto lookup = [&](const QString& name) {
            const QString t = windowMessage(name, cl.isSet(slovak));
            // A text equal to the name it was looked up by is turned into an empty string.
            return t == name ? QString() : t;
        };
        QStringList out = findingLines(findings, s.mapping, lookup);
        if (findings.isEmpty())
            out << windowMessage(QStringLiteral("rsKontrolaNicNenasla"), cl.isSet(slovak));
        else
            out << windowMessage(QStringLiteral("rsKontrolaSuhrn"), cl.isSet(slovak))
                       .replace(QLatin1String("%1"), QString::number(countFindings(findings, MappingFinding::Severity::Error)))
                       .replace(QLatin1String("%2"), QString::number(countFindings(findings, MappingFinding::Severity::Warning)));
        const QByteArray text = (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        // Warnings alone still exit with 0; only errors give 1.
        return hasErrors(findings) ? 1 : 0;
    }

    std::fprintf(stderr, "Source: %s\nTarget: %s (%s)\n", db::readableText(saved.sourceDescription).toUtf8().constData(),
                 db::readableText(saved.targetDescription).toUtf8().constData(),
                 s.commitEvery > 0 ? QStringLiteral("commit every %1 rows").arg(s.commitEvery).toUtf8().constData()
                                   : "each row stored on its own");

    Terminal term(!cl.isSet(quiet));
    TransferEngine engine(s);
    engine.setLogSink([&](const QStringList& lines) { term.lines(lines); });
    engine.setProgressSink([&](const TransferProgress& p) { term.progress(p); });
    // The pipe exists before the stopper thread reads from it and before the handlers that write
    // to it are installed.
    if (::pipe(stopPipe) != 0) {
        std::perror("movaro-transfer: pipe");
        return 1;
    }
    // The stopper retries a read interrupted by a signal. A byte 's' stops the engine, while the
    // 'e' written after the run ends only wakes the thread so it can exit.
    std::thread stopper([&engine] {
        char b = 0;
        while (::read(stopPipe[0], &b, 1) < 0 && errno == EINTR) {
        }
        if (b == 's')
            engine.requestStop();
    });
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QElapsedTimer clock;
    clock.start();
    const TransferResult r = engine.run();
    // The default handlers are restored before the end byte is written, so a Ctrl+C from here on
    // ends the process the default way.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const char end = 'e';
    [[maybe_unused]] ssize_t n = ::write(stopPipe[1], &end, 1);
    // The thread holds the engine by reference, so it is joined before the engine goes out of
    // scope.
    stopper.join();
    term.done();
    const double seconds = clock.elapsed() / 1000.0;
    if (!r.ok) {
        std::fprintf(stderr, "movaro-transfer: %s\n", db::readableText(r.error).toUtf8().constData());
        // A stopped run exits with 130 even when its result is not ok.
        return r.stopped ? 130 : 1;
    }
    // A run that took 0 s reports 0 rows per second instead of dividing by zero.
    std::fprintf(stderr, "%lld rows stored in %.2f s (%.0f rows/s)\n", r.rowsStored, seconds,
                 seconds > 0 ? double(r.rowsStored) / seconds : 0.0);
    if (r.rowsSkipped > 0)
        std::fprintf(stderr, "%lld rows skipped, written to %s\n", r.rowsSkipped, s.rejectFile.toUtf8().constData());
    return r.stopped ? 130 : 0;
}
