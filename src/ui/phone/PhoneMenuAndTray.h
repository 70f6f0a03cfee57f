#pragma once

#include <QIcon>
#include <QObject>

class CKivSoftPhoneDlg;
class QMenu;
class QSystemTrayIcon;

// The phone window's menu (Account Login, About, Exit) and tray icon, the About box, and the window
// coming forward for a second start or a link.
class PhoneMenuAndTray : public QObject
{
public:
    explicit PhoneMenuAndTray(CKivSoftPhoneDlg& window);

    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    void aboutCommand();            // menu item "About..."
    void helpCommand();             // the face's help button: the About box, unless a box is up
    void menuButtonCommand();       // the face's menu button
    void trayActivated(int reason); // QSystemTrayIcon::ActivationReason

    // A second start or a link: the window comes up as from the tray, or the box that holds it does.
    void bringForward();
    // A link's address: its number goes into the number display for the user to call (costly kinds
    // after a confirmation). Only when linkMustWait() is false.
    void offerLink(const QString& address);
    // A box is open or a call operation is under way: a link's number must not land now.
    bool linkMustWait() const;

    // The phone's icon, sharp at 100 % and 200 %.
    static QIcon phoneIcon();

private:
    void openAboutBox();

    CKivSoftPhoneDlg& m_window;
    QMenu* m_menu;
    QSystemTrayIcon* m_trayIcon;
    bool m_windowShown = true; // the tray icon's show/hide toggle
};
