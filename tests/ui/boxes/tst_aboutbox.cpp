/*
 * Checks the about box's layout and its engine-version label across four engine strings. Each of
 * three named labels must lie inside the box and be tall enough for its text, using
 * height-for-width when it wraps and its size hint otherwise. A label that does not wrap must also
 * be wide enough, and no two labels may overlap. The engine label must be plain text and, when an
 * engine is reported, read as the prefix followed by the reported string. Each row then saves two
 * screenshots named after its data tag.
 */
#include "ui/about/AboutBox.h"

#include "WidgetShots.h"

#include <QLabel>
#include <QTest>

// The about box shows each of its texts whole: none overlaps another or is cut off at the box's
// edge, whatever length the engine's version has.
class AboutBoxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsAreWholeAndApart_data()
    {
        QTest::addColumn<QString>("engine");
        // An empty string stands for an engine that reported nothing; the text comparison at the
        // end is skipped for it.
        QTest::newRow("not reported") << QString();
        QTest::newRow("usual") << QStringLiteral("Quarn engine 1.1.3 on liblinphone 5.1.65");
        QTest::newRow("long") << QStringLiteral(
            "Quarn engine 1.1.3 on liblinphone 5.1.65-debian-build-with-a-long-suffix");
        // The library's own words are shown as they are, markup and all.
        QTest::newRow("markup") << QStringLiteral("<b>SUSPENDED</b> <img src=/dev/zero>");
    }
    void textsAreWholeAndApart()
    {
        QFETCH(QString, engine);
        AboutBox box(engine);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QList<QLabel*> texts;
        for (const char* name : {"aboutVersion", "aboutEngineVersion", "aboutLicence"})
            texts << box.findChild<QLabel*>(QString::fromLatin1(name));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QLabel* label = texts[i];
            QVERIFY(label);
            // Each label's rectangle is mapped into the box's own coordinates, so containment and
            // overlap are judged in one frame however deeply the label is nested.
            const QRect at(label->mapTo(&box, QPoint(0, 0)), label->size());
            QVERIFY2(box.rect().contains(at),
                     qPrintable(label->objectName() + QStringLiteral(" is cut off")));
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(label->height() >= needed,
                     qPrintable(label->objectName() + QStringLiteral(" is squeezed")));
            if (!label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(),
                         qPrintable(label->objectName() + QStringLiteral(" is cut")));
            // Starting at i + 1 checks each pair of labels once, never a label against itself.
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const QRect other(texts[j]->mapTo(&box, QPoint(0, 0)), texts[j]->size());
                QVERIFY2(
                    !at.intersects(other),
                    qPrintable(label->objectName() + QStringLiteral(" overlaps ") + texts[j]->objectName()));
            }
        }
        const auto* engineLabel = box.findChild<QLabel*>(QStringLiteral("aboutEngineVersion"));
        QCOMPARE(engineLabel->textFormat(), Qt::PlainText);
        if (!engine.isEmpty())
            QCOMPARE(engineLabel->text(), QStringLiteral("Engine: ") + engine);
        saveWidgetShots(box, QStringLiteral("about-") +
                                 QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }
};

QTEST_MAIN(AboutBoxTest)
#include "tst_aboutbox.moc"
