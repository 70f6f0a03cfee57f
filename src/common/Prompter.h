#pragma once

#include <QString>

// Message boxes the user must answer. Every box has a fixed English text; the windows show them
// modally, the tests answer them from a script.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // A box with an OK button only, titled with the application's name.
    virtual void information(const QString& text) = 0;

    // A box with OK and Cancel; true when the user chose OK. An empty title stands for the
    // application's name.
    virtual bool confirm(const QString& text, const QString& title) = 0;
};
