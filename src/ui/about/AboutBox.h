#pragma once

#include "ui/CentredDialog.h"

#include <QDialog>

// The about box: the program's name and version, its licence and the engine library's version.
class AboutBox : public CentredDialog<QDialog>
{
    Q_OBJECT
public:
    explicit AboutBox(const QString& engineVersion, QWidget* parent = nullptr);

    static QString licenceText();
};
