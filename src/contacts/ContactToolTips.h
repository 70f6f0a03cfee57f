#pragma once

#include <QString>

#include <optional>

struct ContactRecord;

// The tool-tip text of a contact's tree item names its first contact method: the mobile, else the
// phone, else the pager. A contact with none of the three has no text.

// The form given when the list is built at start-up and when the editor stores a contact.
std::optional<QString> contactToolTip(const ContactRecord& contact);

// The shorter form given when the search box refills the list.
std::optional<QString> contactSearchToolTip(const ContactRecord& contact);
