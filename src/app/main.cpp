// Program entry: the main window first, then the data module, then the loop.
#include "app/mainform.h"
#include "catalogue/dm1.h"
#include "db/largebuffers.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without a display the toolkit would abort with a message about platform
    // plugins; say plainly what is missing instead.
    const bool platformGiven = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    bool platformArg = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0)
            platformArg = true;
    if (!platformGiven && !platformArg && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "Movaro needs a graphical display and none was found (DISPLAY is not set); "
                             "start it under a virtual one with: xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    movaro::db::returnLargeBuffersWhenFreed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Movaro"));
    movaro::Form1 = new movaro::TForm1;
    movaro::DM = new movaro::TDM;
    movaro::Form1->setAttribute(Qt::WA_DeleteOnClose, false);
    movaro::Form1->show();
    const int rc = app.exec();
    delete movaro::Form1;
    delete movaro::DM;
    movaro::DM = nullptr;
    return rc;
}
