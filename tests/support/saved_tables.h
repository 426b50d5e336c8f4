#pragma once

#include "core/params.h"

#include <QString>

// The program-wide parameter tables as a test found them: both tables, their
// counts and the files they came from (a start of the live acquisition, for
// one, reloads them for the analyser's family). restore() puts them back.
class SavedParameterTables {
public:
    SavedParameterTables();
    void restore() const;

private:
    ParamTable meas_, group_;
    qint16 measCount_ = 0, groupCount_ = 0;
    QString measFile_, groupFile_;
};
