#pragma once

#include <QString>

#include <array>

// One address-book entry: thirteen texts, in the order the contact file stores them.
struct ContactRecord
{
    QString name;
    QString nickName;
    QString address;
    QString addressKind; // "HA" home address, "OA" office address
    QString city;
    QString state;
    QString country;
    QString pinCode;
    QString phone;
    QString pager;
    QString mobile;
    QString fax;
    QString email;

    static constexpr int fieldCount = 13;

    // The fields in file order.
    std::array<QString*, fieldCount> fields()
    {
        return {&name,    &nickName, &address, &addressKind, &city, &state, &country,
                &pinCode, &phone,    &pager,   &mobile,      &fax,  &email};
    }
    std::array<const QString*, fieldCount> fields() const
    {
        return {&name,    &nickName, &address, &addressKind, &city, &state, &country,
                &pinCode, &phone,    &pager,   &mobile,      &fax,  &email};
    }

    bool operator==(const ContactRecord&) const = default;
};
