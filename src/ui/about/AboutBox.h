#pragma once

#include "ui/CentredDialog.h"

#include <QDialog>

// The about box: the program's name and version, its licence, the engine library's version and,
// when given, the keys of the window it was opened from.
class AboutBox : public CentredDialog<QDialog>
{
    Q_OBJECT
public:
    explicit AboutBox(const QString& engineVersion, QWidget* parent = nullptr,
                      const QString& keys = QString());

    static QString licenceText();
};
