#pragma once

#include <QChar>
#include <QString>

// What the logging of a finished call reads from the line the call ended on.
struct FinishedCallLine
{
    bool outgoing = false; // a call was placed on the line
    bool incoming = false; // a call rang on the line
    bool answered = false; // the call reached the answering state
    bool connected = false;
    QChar direction; // 'C' placed by the user, 'I' incoming
    QString dialedNumber;
    QString callerNumber;
    QString duration; // "HH:MM:SS", kept while the call was connected
};
