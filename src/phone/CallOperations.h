#pragma once

#include <QString>

class MidCallFeatures;
class PhoneContext;

// The call button (answer an offered call, send a blind transfer, or place a new call), the end
// button and redial. They only ask the engine; the line moves on when the engine reports progress.
class CallOperations
{
public:
    CallOperations(PhoneContext& context, MidCallFeatures& features)
        : m_context(context), m_features(features)
    {
    }

    // Works on the active line with the number in the number label.
    void call();
    void end();
    void redial();
    // The Enter key: the call button while nothing is under way on the line, else the end button
    // (once: not again after the end button was used).
    void enterPressed();

    // Characters that would change what the dialled address means.
    static bool isValidNumber(const QString& number);

private:
    PhoneContext& m_context;
    MidCallFeatures& m_features;
};
