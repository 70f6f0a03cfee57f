/*
 * Provides test doubles for the phone model's window-side interfaces. Each one only stores what it
 * is told in public fields, so a test can steer it and read it back directly. The view keeps the
 * latest state and the full history of each label. Timers and the sleeper never wait; the test
 * ticks the timers. The recent-call log can be made to throw once, and the prompter can run a hook
 * while its box counts as open.
 */
#pragma once

#include "ScriptedPrompter.h"
#include "common/Sleeper.h"
#include "phone/BalanceRefresher.h"
#include "phone/ConnectionState.h"
#include "phone/LineRecord.h"
#include "phone/MicrophoneCheck.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"
#include "phone/RecentCallUpdater.h"

#include <QList>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

// A phone window that only remembers what it was told.
class RecordingPhoneView : public PhoneView
{
public:
    std::map<PhoneLabel, QString> labels;
    // Unlike labels, this keeps repeats, so a test can check that a label passed through an
    // intermediate text.
    std::map<PhoneLabel, QStringList> labelHistory; // every text a label was given, in order
    std::map<PhoneLabel, bool> labelVisible;
    std::map<PhoneButton, bool> enabled;
    std::map<PhoneButton, bool> checked;
    // Play starts out reading "Play", so a toggle that reads the button text finds a starting
    // value.
    std::map<PhoneButton, QString> buttonTexts{{PhoneButton::Play, QStringLiteral("Play")}};
    HoldButtonImages holdImages = HoldButtonImages::Standard;
    // Each line image starts value-initialised until the model sets it.
    std::array<LineButtonImage, kLineCount> lineImages{};
    std::array<QString, kLineCount> lineToolTips;
    std::array<bool, kLineCount> lineChecked{};
    int keypadShown = 0;
    int focusCount = 0;
    int sideWindowsHidden = 0;
    int flashes = 0;
    QList<QUrl> opened;
    // chooseSoundFile returns this string, and an empty one stands for the user cancelling the
    // dialog.
    QString fileToChoose; // empty: the user cancels
    int fileDialogs = 0;
    // Tests can check that label updates happened only on the expected thread.
    std::set<QThread*> labelThreads; // the threads that changed a label

    QString label(PhoneLabel which) const
    {
        auto found = labels.find(which);
        return found == labels.end() ? QString() : found->second;
    }
    QStringList history(PhoneLabel which) const
    {
        auto found = labelHistory.find(which);
        return found == labelHistory.end() ? QStringList() : found->second;
    }
    bool isEnabled(PhoneButton button) const
    {
        auto found = enabled.find(button);
        // A button never touched counts as enabled, which matches a fresh window.
        return found == enabled.end() || found->second;
    }
    bool isVisible(PhoneLabel which) const
    {
        auto found = labelVisible.find(which);
        // A label never hidden counts as visible.
        return found == labelVisible.end() || found->second;
    }

    void setLabelText(PhoneLabel which, const QString& text) override
    {
        labels[which] = text;
        labelHistory[which] << text;
        labelThreads.insert(QThread::currentThread());
    }
    QString labelText(PhoneLabel which) const override { return label(which); }
    void setLabelVisible(PhoneLabel which, bool visible) override { labelVisible[which] = visible; }
    void setButtonEnabled(PhoneButton button, bool on) override { enabled[button] = on; }
    void setButtonChecked(PhoneButton button, bool on) override { checked[button] = on; }
    bool isButtonChecked(PhoneButton button) const override
    {
        auto found = checked.find(button);
        // Buttons start unchecked, the opposite default to enabled.
        return found != checked.end() && found->second;
    }
    void setButtonText(PhoneButton button, const QString& text) override { buttonTexts[button] = text; }
    QString buttonText(PhoneButton button) const override
    {
        auto found = buttonTexts.find(button);
        return found == buttonTexts.end() ? QString() : found->second;
    }
    void setHoldButtonImages(HoldButtonImages images) override { holdImages = images; }
    // at() throws std::out_of_range for a line outside 0 to kLineCount-1, so a bad line index
    // fails the test instead of writing past the array.
    void setLineButtonImage(int line, LineButtonImage image) override { lineImages.at(line) = image; }
    void setLineButtonToolTip(int line, const QString& toolTip) override { lineToolTips.at(line) = toolTip; }
    void setLineChecked(int line, bool on) override { lineChecked.at(line) = on; }
    bool isLineChecked(int line) const override { return lineChecked.at(line); }
    void showKeypad() override { ++keypadShown; }
    void focusSink() override { ++focusCount; }
    void hideSideWindows() override { ++sideWindowsHidden; }
    void flashWindow() override { ++flashes; }
    void openAddress(const QUrl& address) override { opened << address; }
    QString chooseSoundFile() override
    {
        ++fileDialogs;
        return fileToChoose;
    }
};

// Timers that never fire by themselves: the test ticks them.
class RecordingTimers : public PhoneTimers
{
public:
    std::set<int> running;
    QList<int> started;

    // The interval is ignored, since nothing fires on its own.
    void start(int id, int) override
    {
        running.insert(id);
        // running is a set, so restarting a timer doesn't duplicate it there, but started records
        // every start in order.
        started << id;
    }
    void stop(int id) override { running.erase(id); }
    bool isRunning(int id) const { return running.count(id) != 0; }
};

class RecordingSounds : public PhoneSounds
{
public:
    QStringList played; // "loop:ring.wav", "once:Dtmf-5.wav", "stop"

    void playLooped(const QString& file) override { played << QStringLiteral("loop:") + file; }
    void playOnce(const QString& file) override { played << QStringLiteral("once:") + file; }
    void stop() override { played << QStringLiteral("stop"); }
};

class FakeConnection : public ConnectionState
{
public:
    bool connected = true;
    bool isConnected() override { return connected; }
};

class FakeMicrophone : public MicrophoneCheck
{
public:
    bool available = true;
    bool microphoneAvailable() override { return available; }
};

// Keeps a copy of every finished line as it was handed over; can be told to fail.
class RecordingRecentCalls : public RecentCallUpdater
{
public:
    QList<LineRecord> logged;
    bool failNext = false;

    void updaterecentcall(const LineRecord& line) override
    {
        // Only one failure is armed: the flag is cleared before throwing, and the line that fails
        // is not logged.
        if (failNext) {
            failNext = false;
            throw std::runtime_error("call log full");
        }
        logged << line;
    }
};

class CountingBalance : public BalanceRefresher
{
public:
    int queries = 0;
    void queryBalance() override { ++queries; }
};

// Waits that return at once and are only counted.
class RecordingSleeper : public Sleeper
{
public:
    QList<int> waits;
    void sleep(int milliseconds) override { waits << milliseconds; }
};

// A scripted prompter that can run something while its box is "open".
class HookedPrompter : public ScriptedPrompter
{
public:
    std::function<void()> whileOpen;

    void information(const QString& text) override
    {
        // The base records the text first, so the hook sees the message already recorded.
        ScriptedPrompter::information(text);
        // The hook runs before information returns, letting a test fire events while the model
        // waits on the box.
        if (whileOpen)
            whileOpen();
    }
};
