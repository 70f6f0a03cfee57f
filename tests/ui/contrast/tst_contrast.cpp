#include "PhoneWindowRig.h"
#include "ui/controls/SkinButton.h"
#include "ui/login/LoginWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text on a window: the control that draws it, its ink, and how to take the text away.
struct Text
{
    QString what;
    QWidget* control;
    QColor ink;
    std::function<void()> remove;
};

// The window rendered at `ratio`, saved as a PNG beside the test and read back from it.
QImage renderedPng(QWidget& window, qreal ratio, const QString& name)
{
    QPixmap pixmap(window.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    window.render(&pixmap);
    QDir().mkpath(QStringLiteral("shots"));
    const QString file =
        QDir::current().filePath(QStringLiteral("shots/%1@%2x.png").arg(name).arg(int(ratio)));
    if (!pixmap.save(file))
        qFatal("cannot write %s", qPrintable(file));
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The lowest contrast between a text's ink and the pixels behind the text: the pixels the text
// covers are those that change when the text is taken away. -1 when the text drew nothing.
double lowestContrast(const QImage& withText, const QImage& withoutText, const QRect& area, const QColor& ink)
{
    double lowest = -1;
    for (int y = std::max(0, area.top()); y <= std::min(area.bottom(), withText.height() - 1); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(area.right(), withText.width() - 1); ++x) {
            const QRgb behind = withoutText.pixel(x, y);
            if (withText.pixel(x, y) == behind)
                continue;
            const double ratio = contrast(ink.rgb(), behind);
            lowest = lowest < 0 ? ratio : std::min(lowest, ratio);
        }
    }
    return lowest;
}

// Measures every text of `window` at ratios 1 and 2; fails below 4.5:1 and reports each figure.
void measure(QWidget& window, const QString& name, const QList<Text>& texts)
{
    QList<QImage> withText;
    for (qreal ratio : {1.0, 2.0})
        withText << renderedPng(window, ratio, name);
    for (const Text& text : texts)
        text.remove();
    QList<QImage> withoutText;
    for (qreal ratio : {1.0, 2.0})
        withoutText << renderedPng(window, ratio, name + QStringLiteral("-bare"));

    QStringList low;
    for (int n = 0; n < 2; ++n) {
        const qreal ratio = n + 1;
        for (const Text& text : texts) {
            const QRect place(text.control->mapTo(&window, QPoint()), text.control->size());
            const QRect area(place.topLeft() * ratio, place.size() * ratio);
            const double figure = lowestContrast(withText[n], withoutText[n], area, text.ink);
            qInfo("%s @%dx %s: %.2f:1", qPrintable(name), int(ratio), qPrintable(text.what), figure);
            if (figure < 4.5)
                low << QStringLiteral("%1 @%2x: %3:1").arg(text.what).arg(int(ratio)).arg(figure, 0, 'f', 2);
        }
    }
    QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
}

Text labelText(QLabel* label, const QString& what)
{
    // Blanks in place of the text: a ground that shows only with a text stays behind it.
    return {what, label, label->palette().color(label->foregroundRole()),
            [label] { label->setText(QString(label->text().size(), QLatin1Char(' '))); }};
}

Text captionText(SkinButton* button, const QString& what)
{
    return {what, button, button->captionColor(), [button] { button->setText(QString()); }};
}

} // namespace

class ContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginDialog();
    void loginAttemptPicture();
    void phoneWindow();
};

void ContrastTest::loginDialog()
{
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* status = window.findChild<QLabel*>(QStringLiteral("statusLabel"));
    status->setText(QStringLiteral("Wrong Username/Password"));
    QList<Text> texts{labelText(status, QStringLiteral("status"))};
    for (const char* name : {"brandPinLabel", "userNameLabel", "passwordLabel"})
        texts << labelText(window.findChild<QLabel*>(QLatin1String(name)), QLatin1String(name));
    auto* savePassword = window.findChild<QCheckBox*>(QStringLiteral("savePasswordCheck"));
    texts << Text{QStringLiteral("Save Password"), savePassword,
                  savePassword->palette().color(QPalette::WindowText),
                  [savePassword] { savePassword->setText(QString()); }};
    texts << captionText(window.findChild<SkinButton*>(QStringLiteral("loginButton")),
                         QStringLiteral("Login"));
    measure(window, QStringLiteral("login-dialog-contrast"), texts);
}

// The sign that a login attempt was made is a picture, not a text: its body reads at 3:1 or more
// against the dialog's ground, and it holds a mark that reads at 3:1 or more against its body (a
// plain bar says nothing).
void ContrastTest::loginAttemptPicture()
{
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* picture = window.findChild<QLabel*>(QStringLiteral("attemptPicture"));
    const QList<QImage> bare{renderedPng(window, 1, QStringLiteral("login-attempt-bare")),
                             renderedPng(window, 2, QStringLiteral("login-attempt-bare"))};
    window.showAttemptPicture();
    QVERIFY(picture->isVisible());
    for (int n = 0; n < 2; ++n) {
        const qreal ratio = n + 1;
        const QImage shown = renderedPng(window, ratio, QStringLiteral("login-attempt"));
        const QRect area(picture->pos() * ratio, picture->size() * ratio);
        // The body is the picture's most common colour; the ground is what it covers there.
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) != bare[n].pixel(x, y))
                    ++counts[shown.pixel(x, y)];
        QVERIFY(!counts.isEmpty());
        QRgb body = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(body))
                body = it.key();
        double ground = 21;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) == body)
                    ground = std::min(ground, contrast(body, bare[n].pixel(x, y)));
        // The mark is looked for away from the rim, whose smoothed edge blends the body into the ground.
        const int rim = area.height() / 4;
        const QRect inside = area.adjusted(2 * rim, rim, -2 * rim, -rim);
        double mark = 1;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                mark = std::max(mark, contrast(body, shown.pixel(x, y)));
        qInfo("login attempt picture @%dx: body on ground %.2f:1, mark on body %.2f:1", int(ratio), ground,
              mark);
        QVERIFY2(ground >= 3, qPrintable(QStringLiteral("body on ground %1:1 @%2x").arg(ground).arg(ratio)));
        QVERIFY2(mark >= 3, qPrintable(QStringLiteral("mark on body %1:1 @%2x").arg(mark).arg(ratio)));
    }
}

void ContrastTest::phoneWindow()
{
    PhoneWindowWorld world;
    CKivSoftPhoneDlg window(world.model, world.services());
    window.open(PhoneWindowWorld::aliceAccount());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A call under way, the line off the net, so that every label of the display has a text.
    window.model().numberEntry().dialPad(QLatin1Char('1'));
    window.sideWindowHost().setNameDisplay(QStringLiteral("Ann"));
    window.view().setLabelText(PhoneLabel::CallTimer, QStringLiteral("00:01:05"));
    window.view().setLabelText(PhoneLabel::Internet, QStringLiteral("! No Internet Access"));

    QList<Text> texts;
    for (const char* name : {"captionLabel", "statusLabel", "internetLabel", "numberLabel", "phoneNameLabel",
                             "callTimerLabel", "balanceLabel", "footerLabel"}) {
        auto* label = window.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(!label->text().isEmpty(), name);
        texts << labelText(label, QLatin1String(name));
    }
    for (int key = 0; key < 12; ++key) {
        auto* button = window.findChild<SkinButton*>(QStringLiteral("dialKey%1").arg(key));
        texts << captionText(button, QStringLiteral("key %1").arg(button->text()));
    }
    measure(window, QStringLiteral("phone-window-contrast"), texts);
}

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
