#include "ui/about/AboutBox.h"

#include "ui/skin/SkinCatalog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AboutBox::AboutBox(const QString& engineVersion, QWidget* parent, const QString& keys)
    : CentredDialog<QDialog>(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About Quarn"));

    auto* icon = new QLabel(this);
    icon->setPixmap(SkinCatalog::pixmap(302, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);

    auto* title =
        new QLabel(QStringLiteral("<b>Quarn %1</b>").arg(QCoreApplication::applicationVersion()), this);
    title->setObjectName(QStringLiteral("aboutVersion"));
    auto* engine =
        new QLabel(QStringLiteral("Engine: %1")
                       .arg(engineVersion.isEmpty() ? QStringLiteral("version not reported") : engineVersion),
                   this);
    engine->setObjectName(QStringLiteral("aboutEngineVersion"));
    // The engine library's own words: shown as text.
    engine->setTextFormat(Qt::PlainText);
    engine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* licence = new QLabel(licenceText(), this);
    licence->setObjectName(QStringLiteral("aboutLicence"));
    // Wrapped texts get a width of their own, so that the box can ask each for the height it needs
    // at that width: a wrapped label in a box of fixed width is otherwise squeezed or overlapped.
    const int textWidth = fontMetrics().averageCharWidth() * 42;
    auto* keyHelp = new QLabel(keys, this);
    keyHelp->setObjectName(QStringLiteral("aboutKeys"));
    keyHelp->setTextFormat(Qt::PlainText);
    keyHelp->setVisible(!keys.isEmpty());
    for (QLabel* text : {engine, licence, keyHelp}) {
        text->setWordWrap(true);
        text->setFixedWidth(textWidth);
    }

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(engine);
    texts->addWidget(licence);
    texts->addWidget(keyHelp);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString AboutBox::licenceText()
{
    // The SIP engine is built on liblinphone, which is distributed under the GNU GPL version 3.
    return QStringLiteral("A desktop SIP phone for prepaid voice service.\n\n"
                          "This program is free software: you can redistribute it and/or modify it under the "
                          "terms of the GNU General Public License, version 3 or later. It comes with "
                          "ABSOLUTELY NO WARRANTY.");
}
