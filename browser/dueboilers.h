#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The boilers due for a visit: those whose latest analysis is at least a
// number of calendar months old are marked for the next upload.

// The first moment a boiler whose latest analysis was at `latest` is due
// again: `months` calendar months later, at the same time of day. A day the
// target month lacks becomes its last day (31 August and 6 months: 28
// February, or 29 in a leap year).
QDateTime DueFrom(const QDateTime &latest, int months);

// The months of the dialog's box: its text as a whole number, blanks around
// it allowed; nothing for any other text.
std::optional<int> MonthsOfText(const QString &text);

struct DueMarking {
    bool anyAnalysis = false; // Qrymaxdate had a row
    int marked = 0;           // boilers set to "Select for download" = 1
};

// Marks every boiler whose latest analysis (the stored query Qrymaxdate)
// is due at `now`; marks already set stay, none is cleared. Without months
// (a box text that is no number) nothing is marked. The identifiers reach
// the database only as bound values. A database error is raised; boilers
// marked before it stay marked.
DueMarking MarkBoilersDue(std::optional<int> months, const QDateTime &now);
