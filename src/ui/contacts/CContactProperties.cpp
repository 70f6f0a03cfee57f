/*
 * Builds the modal contact form and moves entries between its line edits and a ContactEntries
 * value. run records the mode and the selected id, fills the boxes, puts the focus on Name and
 * runs the dialog; runEdit first asks the book for the contact's entries and shows a message
 * instead when there are none. OK reaches accept, which hands the entries to the book's
 * acceptEditor and, depending on the result, closes the form, keeps it open or rejects it.
 */
#include "ui/contacts/CContactProperties.h"

#include "common/Prompter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The form's groups and controls on light blue, its boxes on white.
const QString editorStyle = QStringLiteral(
    "CContactProperties, QGroupBox, QLabel, QRadioButton { background: rgb(173, 216, 230); }"
    "QGroupBox { font-weight: bold; border: 1px solid #5a8fb0; border-radius: 6px; margin-top: 10px; "
    "padding: 8px 6px 4px 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
    "QLineEdit { background: white; border: 1px solid #7aa7c7; border-radius: 3px; padding: 2px 4px; }"
    "QLineEdit:focus { border: 1px solid #1b4f86; }");

// Adds a labelled row; the caption is the field's buddy, so the caption's mnemonic moves the focus
// to the field.
void addRow(QFormLayout& form, const QString& label, QWidget* field)
{
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    // One caption width in both groups, so the fields of the two line up.
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("Nick Name ")));
    // The accessible name drops the required-field star and the padding: "Phone    *" simplifies
    // to "Phone *", loses the star, and trims to "Phone".
    field->setAccessibleName(label.simplified().remove(QLatin1Char('*')).trimmed());
    form.addRow(caption, field);
}

} // namespace

// The fields are made in the initializer list, in their declaration order, as children of this
// dialog; the body only places them in the forms.
CContactProperties::CContactProperties(ContactBook& book, Prompter& prompter, QWidget* parent)
    : CentredDialog<QDialog>(parent), m_book(book), m_prompter(prompter),
      m_name(addEdit(QStringLiteral("nameEdit"))), m_nickName(addEdit(QStringLiteral("nickNameEdit"))),
      m_address(addEdit(QStringLiteral("addressEdit"))),
      m_home(new QRadioButton(QStringLiteral("Home"), this)),
      m_office(new QRadioButton(QStringLiteral("Office"), this)), m_city(addEdit(QStringLiteral("cityEdit"))),
      m_state(addEdit(QStringLiteral("stateEdit"))), m_country(addEdit(QStringLiteral("countryEdit"))),
      m_pinCode(addEdit(QStringLiteral("pinCodeEdit"))), m_phone(addEdit(QStringLiteral("phoneEdit"))),
      m_pager(addEdit(QStringLiteral("pagerEdit"))), m_mobile(addEdit(QStringLiteral("mobileEdit"))),
      m_fax(addEdit(QStringLiteral("faxEdit"))), m_email(addEdit(QStringLiteral("emailEdit")))
{
    setObjectName(QStringLiteral("contactEditor"));
    setWindowTitle(QStringLiteral("Contact"));
    setModal(true);
    setStyleSheet(editorStyle);

    m_home->setObjectName(QStringLiteral("homeRadio"));
    m_office->setObjectName(QStringLiteral("officeRadio"));
    // The button group makes Home and Office exclusive; kindRow lays them side by side, without
    // margins.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_home);
    kinds->addButton(m_office);
    auto* kindRow = new QWidget(this);
    kindRow->setAccessibleName(QStringLiteral("Address kind"));
    auto* kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(m_home);
    kindLayout->addWidget(m_office);
    kindLayout->addStretch();

    auto* details = new QGroupBox(QStringLiteral("Enter Details"), this);
    auto* detailsForm = new QFormLayout(details);
    addRow(*detailsForm, QStringLiteral("Name  *"), m_name);
    addRow(*detailsForm, QStringLiteral("Nick Name"), m_nickName);
    addRow(*detailsForm, QStringLiteral("Address"), m_address);
    // With an empty label, the radio row sits in the field column under Address.
    detailsForm->addRow(QString(), kindRow);
    addRow(*detailsForm, QStringLiteral("City"), m_city);
    addRow(*detailsForm, QStringLiteral("State"), m_state);
    addRow(*detailsForm, QStringLiteral("Country"), m_country);
    addRow(*detailsForm, QStringLiteral("Pin Code"), m_pinCode);

    auto* methods = new QGroupBox(QStringLiteral("Contact Methods"), this);
    auto* methodsForm = new QFormLayout(methods);
    addRow(*methodsForm, QStringLiteral("Phone    *"), m_phone);
    addRow(*methodsForm, QStringLiteral("Pager"), m_pager);
    addRow(*methodsForm, QStringLiteral("Mobile"), m_mobile);
    addRow(*methodsForm, QStringLiteral("Fax"), m_fax);
    addRow(*methodsForm, QStringLiteral("Email"), m_email);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    // OK is the default button, so Enter runs it.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter anywhere runs OK: Cancel with the focus does not take Enter for itself.
    cancel->setAutoDefault(false);
    // accepted goes to the overridden accept, which lets the book check the entries first;
    // rejected closes the form at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CContactProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(details);
    layout->addWidget(methods);
    layout->addWidget(buttons);
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(340);
}

QLineEdit* CContactProperties::addEdit(const QString& objectName)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    return edit;
}

bool CContactProperties::runAdd()
{
    // Id 0, since no existing contact is edited.
    return run(ContactBook::EditorMode::Add, 0, ContactEntries());
}

bool CContactProperties::runEdit(ContactId selected)
{
    // The entries are fetched when the editor opens, so a contact removed since it was selected is
    // not opened.
    const std::optional<ContactEntries> shown = m_book.entriesFor(selected);
    if (!shown) {
        m_prompter.information(contactGoneMessage());
        return false;
    }
    return run(ContactBook::EditorMode::Edit, selected, *shown);
}

bool CContactProperties::run(ContactBook::EditorMode mode, ContactId selected, const ContactEntries& shown)
{
    m_mode = mode;
    m_selected = selected;
    // Every field is set on each run, so nothing from a previous run stays in the boxes.
    fill(shown);
    m_name->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

ContactEntries CContactProperties::entries() const
{
    ContactEntries e;
    e.name = m_name->text();
    e.nickName = m_nickName->text();
    e.address = m_address->text();
    e.city = m_city->text();
    e.state = m_state->text();
    e.country = m_country->text();
    e.pinCode = m_pinCode->text();
    e.phone = m_phone->text();
    e.pager = m_pager->text();
    e.mobile = m_mobile->text();
    e.fax = m_fax->text();
    e.email = m_email->text();
    // Only Office is read; Home is the unchecked case of the exclusive pair.
    e.office = m_office->isChecked();
    return e;
}

// Sets every box from `e` and checks Office or Home, so one of the two is always checked after a
// fill.
void CContactProperties::fill(const ContactEntries& e)
{
    m_name->setText(e.name);
    m_nickName->setText(e.nickName);
    m_address->setText(e.address);
    m_city->setText(e.city);
    m_state->setText(e.state);
    m_country->setText(e.country);
    m_pinCode->setText(e.pinCode);
    m_phone->setText(e.phone);
    m_pager->setText(e.pager);
    m_mobile->setText(e.mobile);
    m_fax->setText(e.fax);
    m_email->setText(e.email);
    (e.office ? m_office : m_home)->setChecked(true);
}

void CContactProperties::accept()
{
    // The book checks and stores the entries; the form closes as accepted only on Stored.
    switch (m_book.acceptEditor(m_mode, entries(), m_selected)) {
    case ContactBook::EditorResult::Stored:
        QDialog::accept();
        break;
    // Invalid entries: the form stays open with the focus back on Name.
    case ContactBook::EditorResult::InvalidEntries:
        m_name->setFocus(Qt::OtherFocusReason);
        break;
    // Too long or list full: the form stays open with what was typed.
    case ContactBook::EditorResult::TooLong:
    case ContactBook::EditorResult::ListFull:
        break;
    // The contact is gone: the form closes as rejected, so run returns false.
    case ContactBook::EditorResult::ContactGone:
        reject();
        break;
    }
}
