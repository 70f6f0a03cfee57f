#pragma once

#include "contacts/ContactBook.h"
#include "ui/CentredDialog.h"

#include <QDialog>

class Prompter;
class QLineEdit;
class QRadioButton;

// The contact editor "Contact": the modal form in which the user enters a new contact or changes
// the selected one. Its OK hands the entries to the contact book, which checks and stores them;
// the form stays open, with what was typed, when they are refused.
class CContactProperties : public CentredDialog<QDialog>
{
    Q_OBJECT

public:
    CContactProperties(ContactBook& book, Prompter& prompter, QWidget* parent = nullptr);

    // Runs the editor modally with empty boxes and Home chosen; true when a contact was stored.
    bool runAdd();
    // Runs it on contact `selected`; true when the contact was stored. A contact that no longer
    // exists is not opened: a message says so.
    bool runEdit(ContactId selected);

    ContactEntries entries() const;
    void fill(const ContactEntries& entries);

    // OK (also Enter in any box).
    void accept() override;

private:
    bool run(ContactBook::EditorMode mode, ContactId selected, const ContactEntries& shown);
    QLineEdit* addEdit(const QString& objectName);

    ContactBook& m_book;
    Prompter& m_prompter;
    ContactBook::EditorMode m_mode = ContactBook::EditorMode::Add;
    ContactId m_selected = 0;

    QLineEdit* m_name;
    QLineEdit* m_nickName;
    QLineEdit* m_address;
    QRadioButton* m_home;
    QRadioButton* m_office;
    QLineEdit* m_city;
    QLineEdit* m_state;
    QLineEdit* m_country;
    QLineEdit* m_pinCode;
    QLineEdit* m_phone;
    QLineEdit* m_pager;
    QLineEdit* m_mobile;
    QLineEdit* m_fax;
    QLineEdit* m_email;
};
