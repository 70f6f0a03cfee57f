#pragma once

#include <QList>
#include <QObject>

#include <utility>

class CKivSoftPhoneDlg;
class QAbstractButton;
class QKeyEvent;

// The phone window's keyboard, watched for the whole application: Escape and F4 ask to quit, F1 to F6
// move the line check marks, Tab cycles through the account fields, Enter calls, Alt with a letter or
// digit presses a button of the face, and typed characters go to the number.
class PhoneKeyFilter : public QObject
{
public:
    explicit PhoneKeyFilter(CKivSoftPhoneDlg& window);
    ~PhoneKeyFilter() override;

    // Each button's Alt key as its accessible key binding and in its description, for a screen
    // reader to tell.
    void describeShortcuts();
    // The keys of the window in words, for its About box: "Keys: Enter calls or hangs up, ..., Alt+H
    // Place call on hold, ...".
    QString keysHelp() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool preprocessKey(QKeyEvent* key);
    bool shortcutKey(QKeyEvent* key);
    QList<std::pair<int, QAbstractButton*>> shortcutButtons() const;
    void tabCycle(bool shiftHeld);
    void focusAccountField(QWidget* field);

    CKivSoftPhoneDlg& m_window;
    bool m_firstMessageSeen = false;
    int m_tabPosition = -1;
};
