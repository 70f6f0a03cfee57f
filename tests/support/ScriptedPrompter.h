#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

// A Prompter for tests: records every text it is asked to show and answers questions from a script
// (OK when the script has run out).
class ScriptedPrompter : public Prompter
{
public:
    QStringList shown;   // every text, in order
    QStringList titles;  // the title of every question, in order
    QList<bool> answers; // answers for confirm(), taken from the front

    void information(const QString& text) override { shown << text; }

    bool confirm(const QString& text, const QString& title) override
    {
        shown << text;
        titles << title;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
};
