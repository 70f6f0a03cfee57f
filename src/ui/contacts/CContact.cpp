/*
 * Shows the contact book as a sorted, searchable list and turns its menu commands into calls on
 * the book, the editor dialog and the phone window. The book owns the contacts and changes the
 * tree through the ContactsTreeView overrides here (clear, insert, remove, tooltip, sort); setUp
 * hands it this view before loading. Each tree item keeps its ContactId under the user role, and
 * every command maps the selected item back to the book through it. A call puts the number and
 * name into the phone window's displays, dials, and then closes this window.
 */
#include "ui/contacts/CContact.h"

#include "common/Prompter.h"
#include "contacts/ContactBook.h"
#include "ui/SideWindowHost.h"
#include "ui/contacts/CContactProperties.h"
#include "ui/controls/BlackFont.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/sidewindows/SideCommands.h"
#include "ui/sidewindows/TreeToolTip.h"
#include "ui/skin/SkinCatalog.h"

#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int facePicture = 237;
constexpr int contactPicture = 369;
constexpr int treeToolTipWidth = 200;
// The ContactId is kept in column 0 under this role; idOf reads it back.
constexpr int idRole = Qt::UserRole;

// Names sort as a reader expects: letter case aside first, then exactly.
bool labelBefore(const QString& a, const QString& b)
{
    // "bob" sorts before "Carl" whatever the case; "Anna" and "anna" are equal without case, so
    // the exact compare puts "Anna" first, because uppercase letters have lower code units.
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

ContactId idOf(const QTreeWidgetItem& item)
{
    return item.data(0, idRole).value<ContactId>();
}

} // namespace

CContact::CContact(ContactBook& book, SideWindowHost& host, Prompter& prompter, QWidget* parent)
    : SideWindow(QStringLiteral("Contacts"), facePicture, 0, parent), m_book(book), m_host(host),
      m_prompter(prompter), m_search(new QLineEdit(this)), m_tree(new QTreeWidget(this)),
      m_menu(new QMenu(this)), m_editor(new CContactProperties(book, prompter, this)),
      m_icon(SkinCatalog::icon(contactPicture))
{
    setObjectName(QStringLiteral("contactsWindow"));

    CaptionPictureButton* menu =
        addMenuButton(QStringLiteral("cmdcontacts"), QStringLiteral("Contact Options"));
    menu->setControlId(1166);
    connect(menu, &QAbstractButton::clicked, this, &CContact::openMenu);

    auto* searchLabel = new CKivLabel(QStringLiteral("Search"), this);
    searchLabel->setObjectName(QStringLiteral("searchLabel"));
    searchLabel->setFont(blackFont(14));
    searchLabel->setTextColor(QColor(0x19, 0x19, 0x70));
    searchLabel->setBuddy(m_search);
    searchLabel->adjustSize();
    // The search row starts just below the panel's inset, and the label is centred on the edit's
    // 28-pixel height.
    const int searchTop = panelTop + panelInset + 4;
    const int searchLeft = menu->x() + 4;
    searchLabel->move(searchLeft, searchTop + (28 - searchLabel->height()) / 2);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setPlaceholderText(QStringLiteral("Name"));
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid #a9c6e6; border-radius: 4px;"
                       " padding: 3px 6px; }"));
    const int editLeft = searchLabel->geometry().right() + 9;
    // The edit runs from 9 pixels after the label to the window's width, less the same left margin
    // on the right.
    m_search->setGeometry(editLeft, searchTop, width() - editLeft - searchLeft, 28);
    // Every change of text, including clearing it, goes to the book at once.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_book.applySearch(text); });
    clearSelectionOnPress(m_search);

    m_tree->setObjectName(QStringLiteral("contactTree"));
    m_tree->setAccessibleName(QStringLiteral("Contacts"));
    m_tree->setRootIsDecorated(false);
    addTree(m_tree, m_search->geometry().bottom() + 9);
    // The call goes to the selected item; nothing happens when none is selected.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (selectedItem())
            callSelected();
    });
    m_toolTip =
        new TreeToolTip(*m_tree, treeToolTipWidth, [](const QTreeWidgetItem& item) { return item.text(0); });

    m_menu->setObjectName(QStringLiteral("contactMenu"));
    m_menu->addAction(QStringLiteral("Add New Contact..."), this, &CContact::addContact)
        ->setObjectName(QStringLiteral("addContactAction"));
    m_menu->addAction(QStringLiteral("Call"), this, &CContact::callSelected)
        ->setObjectName(QStringLiteral("callAction"));
    m_menu->addAction(QStringLiteral("Edit..."), this, &CContact::editSelected)
        ->setObjectName(QStringLiteral("editAction"));
    m_menu->addAction(QStringLiteral("Delete"), this, &CContact::deleteSelected)
        ->setObjectName(QStringLiteral("deleteAction"));

    connect(this, &SideWindow::closed, this, [this] { m_host.contactsClosed(); });
}

bool CContact::setUp(const DataFolder& folder)
{
    m_book.setView(this);
    return m_book.setUp(folder);
}

void CContact::clearItems()
{
    // The tooltip forgets its item before the tree deletes its items.
    m_toolTip->forget();
    m_tree->clear();
}

void CContact::insertItem(ContactId id, const QString& label, const std::optional<QString>& toolTip)
{
    // Binary search for the first position whose label sorts after `label`, so the list stays
    // sorted and a label goes after its equals. With [Ann, Bob, Dan] and "Bob": middle 1 is not
    // after it, so low becomes 2; middle 2 "Dan" is after it, so high becomes 2; the item is
    // inserted at 2.
    int low = 0, high = m_tree->topLevelItemCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (labelBefore(label, m_tree->topLevelItem(middle)->text(0)))
            high = middle;
        else
            low = middle + 1;
    }
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, m_icon);
    item->setData(0, idRole, QVariant::fromValue(id));
    // Without a tooltip the item has no text under TreeToolTip::textRole.
    if (toolTip)
        item->setData(0, TreeToolTip::textRole, *toolTip);
    m_tree->insertTopLevelItem(low, item);
}

void CContact::removeItem(ContactId id)
{
    if (QTreeWidgetItem* item = itemFor(id)) {
        m_toolTip->forget();
        delete item;
    }
}

void CContact::setToolTip(ContactId id, const QString& toolTip)
{
    if (QTreeWidgetItem* item = itemFor(id))
        item->setData(0, TreeToolTip::textRole, toolTip);
}

// Takes every item out, sorts them in the same order that insertItem uses and puts them back;
// stable_sort keeps items with equal labels in their previous order.
void CContact::sortItems()
{
    QList<QTreeWidgetItem*> items;
    while (m_tree->topLevelItemCount() > 0)
        items << m_tree->takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return labelBefore(a->text(0), b->text(0));
    });
    m_tree->addTopLevelItems(items);
}

// Linear scan over the top-level items; null when no item carries `id`.
QTreeWidgetItem* CContact::itemFor(ContactId id) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (idOf(*m_tree->topLevelItem(i)) == id)
            return m_tree->topLevelItem(i);
    }
    return nullptr;
}

void CContact::openMenu()
{
    const bool selected = selectedItem() != nullptr;
    // Add is enabled only with nothing selected, and Call, Edit and Delete only with a selection;
    // the actions are told apart by their object names.
    for (QAction* action : m_menu->actions())
        action->setEnabled(action->objectName() == QLatin1StringView("addContactAction") ? !selected
                                                                                         : selected);
    QWidget* button = menuButton();
    // The menu opens at the bottom-left corner of the menu button.
    m_menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

void CContact::addContact()
{
    // The selection is cleared only after a contact has been stored.
    if (m_editor->runAdd())
        clearSelectionAndFocusMenu();
}

void CContact::editSelected()
{
    const QTreeWidgetItem* item = selectedItem();
    // With nothing selected the user gets a message and the editor does not open.
    if (!item) {
        m_prompter.information(noItemSelectedText);
        return;
    }
    m_editor->runEdit(idOf(*item));
}

void CContact::deleteSelected()
{
    const QTreeWidgetItem* item = selectedItem();
    if (!item) {
        m_prompter.information(noItemSelectedText);
        m_tree->clearSelection();
        return;
    }
    // The item above is read before the delete, while `item` is still in the tree; afterwards the
    // selection moves to it, or is cleared when the deleted item was at the top.
    QTreeWidgetItem* above = m_tree->itemAbove(item);
    // A refused delete leaves the selection and the focus as they were.
    if (!m_book.deleteContact(idOf(*item)))
        return;
    if (above)
        m_tree->setCurrentItem(above);
    else
        m_tree->clearSelection();
    m_tree->setFocus(Qt::OtherFocusReason);
}

void CContact::callSelected()
{
    const QTreeWidgetItem* item = selectedItem();
    // Nothing happens without a selection or when mayPlaceCall refuses.
    if (!item || !mayPlaceCall(m_host, m_prompter, m_multipleCallsBoxOpen))
        return;
    const ContactId id = idOf(*item);
    // The label goes to the number display first; it stays there when the book has no number to
    // call, and is replaced by the number otherwise.
    m_host.setNumberDisplay(item->text(0));
    const std::optional<QString> number = m_book.numberToCall(id);
    if (!number)
        return;
    m_host.setNumberDisplay(*number);
    // The name is looked up by id in the book's list, not taken from the tree label.
    m_host.setNameDisplay(m_book.contacts().at(m_book.contacts().indexOfId(id)).name);
    m_host.dial();
    // The window closes only after dial has run.
    closeWindow();
}
