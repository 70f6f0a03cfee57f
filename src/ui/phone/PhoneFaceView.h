#pragma once

#include "phone/LineRecord.h"
#include "phone/PhoneView.h"

class BrowserOpener;
class CKivLabel;
class QAbstractButton;
class QWidget;
class SideWindows;
struct PhoneFace;

// The phone window's face as the call model sees it: label texts, buttons, check marks and line
// button looks, written on the face's controls.
class PhoneFaceView : public PhoneView
{
public:
    // `sideWindows` may be null (a phone without side windows); `browser` too (no page is opened).
    PhoneFaceView(QWidget& window, const PhoneFace& face, SideWindows* const& sideWindows,
                  const BrowserOpener* browser)
        : m_window(window), m_face(face), m_sideWindows(sideWindows), m_browser(browser)
    {
    }

    // True while the model sets a check mark: the button's toggle is then no command of the user's.
    bool settingChecks() const { return m_settingChecks; }

    void setLabelText(PhoneLabel label, const QString& text) override;
    QString labelText(PhoneLabel label) const override;
    void setLabelVisible(PhoneLabel label, bool visible) override;
    void setButtonEnabled(PhoneButton button, bool enabled) override;
    void setButtonChecked(PhoneButton button, bool checked) override;
    bool isButtonChecked(PhoneButton button) const override;
    void setButtonText(PhoneButton button, const QString& text) override;
    QString buttonText(PhoneButton button) const override;
    void setHoldButtonImages(HoldButtonImages images) override;
    void setLineButtonImage(int line, LineButtonImage image) override;
    void setLineButtonToolTip(int line, const QString& toolTip) override;
    void setLineChecked(int line, bool checked) override;
    bool isLineChecked(int line) const override;
    void showKeypad() override;
    void focusSink() override;
    void hideSideWindows() override;
    void flashWindow() override;
    void openAddress(const QUrl& address) override;
    QString chooseSoundFile() override;

    // The line buttons' marks follow the line table; `lines` is read once the operation under way has
    // set every flag.
    void setLineTable(const LineTable* lines) { m_lines = lines; }

private:
    CKivLabel* label(PhoneLabel label) const;
    QAbstractButton* button(PhoneButton button) const;
    void showLineMarks();

    QWidget& m_window;
    const PhoneFace& m_face;
    SideWindows* const& m_sideWindows;
    const BrowserOpener* m_browser;
    const LineTable* m_lines = nullptr;
    bool m_settingChecks = false;
    bool m_lineMarksDue = false;
};
