// A phone window in a process of its own: opened on the fake engine in the data folder named by the
// first argument, watching for termination signals as the program does. It prints "ready" once
// the window runs, then "ended <shutdowns>" when the run is over.
#include "PhoneWindowRig.h"
#include "app/TerminationWatcher.h"
#include "common/EndingNotice.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    PhoneWindowWorld world;
    CKivSoftPhoneDlg window(world.model, world.services());
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &window,
                     [&](int signalNumber) { window.exits().terminate(signalEndingReason(signalNumber)); });
    window.open(PhoneWindowWorld::aliceAccount());
    // Something that only the exit save writes: a finished call.
    world.recentCalls.addRecentCall(QStringLiteral("100"), QStringLiteral("00:00:05"), QLatin1Char('D'));
    QTimer::singleShot(0, [&] {
        std::printf("ready %s\n", qPrintable(world.data.folder().path()));
        std::fflush(stdout);
    });
    window.exec();
    std::printf("ended %d\n", int(world.fakeEngine.callsNamed(QStringLiteral("dll_shutdown")).size()));
    std::fflush(stdout);
    // Keep the temporary data folder for the parent to read: it removes it.
    world.data.keep();
    return 0;
}
