#pragma once

#include "phone/LineRecord.h"

#include <QString>

#include <array>

// The phone window's call state: the line table and the flags every call operation shares.
struct CallState
{
    LineTable lineTable;
    int activeLine = 0;                        // the selected line; every user operation works on it
    std::array<int, kLineCount> lineChecks{1}; // check mark of each line button
    QString dialString;                        // the number being entered, shown in the number label
    bool phoneReady = false;
    bool autoAnswer = false;
    bool doNotDisturb = false;
    bool transferMode = false; // the transfer button waits for a target number
    bool conferenceActive = false;
    QString conferenceText;         // "Conference Line (" + member line numbers
    int ringTimer = 0;              // id of the running flash timer, 0 when none
    bool localHangup = false;       // the end button was used since the last call button
    bool balanceRefreshDue = false; // a call connected since the last balance query

    LineRecord& active() { return lineTable[activeLine]; }
    const LineRecord& active() const { return lineTable[activeLine]; }

    // The line that owns a call: the first whose callId matches, or -1.
    int lineOwning(int callId) const
    {
        for (int n = 0; n < kLineCount; ++n) {
            if (lineTable[n].callId == callId)
                return n;
        }
        return -1;
    }

    // The line whose transfer leg a call is, or -1 (also for -1, which marks "no leg").
    int lineTransferringTo(int callId) const
    {
        for (int n = 0; callId != -1 && n < kLineCount; ++n) {
            if (lineTable[n].transferCallId == callId)
                return n;
        }
        return -1;
    }

    bool anyConnected() const
    {
        for (const LineRecord& line : lineTable) {
            if (line.connected())
                return true;
        }
        return false;
    }

    int conferenceMembers() const
    {
        int members = 0;
        for (const LineRecord& line : lineTable)
            members += line.inConference ? 1 : 0;
        return members;
    }

    void checkOnly(int line)
    {
        lineChecks.fill(0);
        lineChecks[line] = 1;
    }
};
