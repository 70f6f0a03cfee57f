#pragma once

#include "ui/SideWindowHost.h"

#include <QStringList>

// The phone window as the side windows see it, recording what they ask of it.
class RecordingSideWindowHost : public SideWindowHost
{
public:
    bool busy = false;
    bool ready = true;
    QString numberDisplay;
    QString nameDisplay;
    QStringList numbersAtDial; // the number display at each dial action
    int recentCallsCloses = 0;
    int contactsCloses = 0;

    bool activeLineBusy() const override { return busy; }
    bool readyToCall() const override { return ready; }
    void setNumberDisplay(const QString& number) override { numberDisplay = number; }
    void setNameDisplay(const QString& name) override { nameDisplay = name; }
    void dial() override { numbersAtDial << numberDisplay; }
    void recentCallsClosed() override { ++recentCallsCloses; }
    void contactsClosed() override { ++contactsCloses; }
};
