// The engine's view of the desktop's default sink, on a real sound server (PulseAudio, and PipeWire
// in the _pipewire variant): the echo canceller is needed for speakers only, and a new default sink
// or a sink's new form is followed while the engine runs.
#include "SinkWatch.h"

#include "PulseAudioServer.h"

#include <QTest>

class EngineSinkWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheDefaultSink()
    {
        if (!PulseAudioServer::installed())
            QSKIP("no sound server installed");
        PulseAudioServer server;
        QVERIFY(server.start());
        SinkWatch watch;
        watch.start();
        // The tests' own sink plays to no one.
        QTRY_VERIFY_WITH_TIMEOUT(!watch.echoCancellerNeeded(), 5000);

        const auto plugIn = [&server](const QString& name, const QString& formFactor) {
            return !server
                        .pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=") + name,
                                QStringLiteral("sink_properties=device.form_factor=") + formFactor})
                        .isEmpty();
        };
        const auto makeDefault = [&server](const QString& name) {
            server.pactl({QStringLiteral("set-default-sink"), name});
        };
        QVERIFY(plugIn(QStringLiteral("speakers"), QStringLiteral("speaker")));
        QVERIFY(plugIn(QStringLiteral("headset"), QStringLiteral("headset")));
        QVERIFY(plugIn(QStringLiteral("headphones"), QStringLiteral("headphone")));

        makeDefault(QStringLiteral("speakers"));
        QTRY_VERIFY_WITH_TIMEOUT(watch.echoCancellerNeeded(), 5000);
        makeDefault(QStringLiteral("headset"));
        QTRY_VERIFY_WITH_TIMEOUT(!watch.echoCancellerNeeded(), 5000);
        makeDefault(QStringLiteral("speakers"));
        QTRY_VERIFY_WITH_TIMEOUT(watch.echoCancellerNeeded(), 5000);
        makeDefault(QStringLiteral("headphones"));
        QTRY_VERIFY_WITH_TIMEOUT(!watch.echoCancellerNeeded(), 5000);

        // The server goes away: nothing is known any more, so the canceller is on again.
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(watch.echoCancellerNeeded(), 5000);
        watch.stop();
    }

    void keepsTheCancellerWithoutASoundServer()
    {
        PulseAudioServer server; // its folders only: no server runs
        SinkWatch watch;
        watch.start();
        QTest::qWait(200);
        QVERIFY(watch.echoCancellerNeeded());
        watch.stop();
    }
};

QTEST_GUILESS_MAIN(EngineSinkWatchTest)

#include "tst_engine_sink_watch.moc"
