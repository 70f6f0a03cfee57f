#pragma once

#include <QString>

#include <optional>

class Prompter;
struct ContactRecord;

// What the contact editor's boxes hold: twelve texts and the Home/Office choice.
struct ContactEntries
{
    QString name;
    QString nickName;
    QString address;
    QString city;
    QString state;
    QString country;
    QString pinCode;
    QString phone;
    QString pager;
    QString mobile;
    QString fax;
    QString email;
    bool office = false; // false: "Home"

    bool operator==(const ContactEntries&) const = default;
};

// The entries as the editor shows a stored contact: Office only for "OA".
ContactEntries entriesFromContact(const ContactRecord& contact);

// The contact the entries make, with the name given and "HA" or "OA".
ContactRecord contactFromEntries(const ContactEntries& entries, const QString& name);

// The message of the first rule the entries break, in the rules' fixed order; nullopt when they
// pass every rule.
std::optional<QString> contactEntriesProblem(const ContactEntries& entries);

// Checks the entries; shows the message of the first rule they break and returns false then.
bool validateContact(const ContactEntries& entries, Prompter& prompter);
