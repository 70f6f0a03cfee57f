#pragma once

#include <QProcessEnvironment>
#include <QString>

class QUrl;

// Opens a web address (the account page) in the user's browser through the desktop's opener. The
// browser runs in `environment`, the one the phone was started with less what was meant for the
// phone's own window: never in the phone's present environment, where the activation tokens of
// whoever last called it on the session bus are put for the window system to read.
class BrowserOpener
{
public:
    explicit BrowserOpener(QProcessEnvironment environment, QString opener = QStringLiteral("xdg-open"));

    // False when the opener could not be started.
    bool open(const QUrl& address) const;

private:
    QProcessEnvironment m_environment;
    QString m_opener;
};
