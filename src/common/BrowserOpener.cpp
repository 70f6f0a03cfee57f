/*
 * Starts the opener detached, with the fully encoded address as its one argument, the stored
 * environment and empty standard input; the phone never waits on it.
 */
#include "common/BrowserOpener.h"

#include <QProcess>
#include <QUrl>

BrowserOpener::BrowserOpener(QProcessEnvironment environment, QString opener)
    : m_environment(std::move(environment)), m_opener(std::move(opener))
{
}

bool BrowserOpener::open(const QUrl& address) const
{
    QProcess opener;
    opener.setProgram(m_opener);
    opener.setArguments({address.toString(QUrl::FullyEncoded)});
    opener.setProcessEnvironment(m_environment);
    opener.setStandardInputFile(QProcess::nullDevice());
    return opener.startDetached();
}
