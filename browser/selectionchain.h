#pragma once

#include "browser/dataview.h"

#include <QObject>

// The row of the plants grid last made current.
extern int gPlantRow;

// The three linked data views of the analysis selector and the chain that
// narrows them: the current plant chooses the boilers shown, the current
// boiler the analyses shown, and the current analysis is handed over to the
// measures window (handover.h). Every ID enters the views' queries as a bound
// value.
//
// The chain owns which row of each view is current; the window mirrors it in
// its grids and reports the user's row changes back.
class SelectionChain : public QObject {
    Q_OBJECT
public:
    explicit SelectionChain(QObject *parent = nullptr);

    DataView *plants() { return &plants_; }
    DataView *boilers() { return &boilers_; }
    DataView *groups() { return &groups_; }

    // Opens the three views (plants in table order). The plant, boiler and
    // analysis chosen before stay chosen while they exist; otherwise the
    // first plant, its first boiler and that boiler's first analysis.
    void open();
    // Plants back in table order and every view read again; the choice is
    // kept as open() keeps it.
    void resync();
    // The analyses of the current boiler read again (the one chosen kept
    // while it exists, else the first).
    void refreshGroups();
    // Plants ordered by one of their fields; the first plant chosen.
    void sortPlants(const QString &field);

    // Makes the plant of that ID current, and below it the boiler and the
    // analysis of those IDs where the views show them (else their first
    // rows). False, and nothing chosen, when no plant has that ID.
    bool chooseIds(const QString &plantId, const QString &boilerId, qint64 groupId);

    // Makes a row current and narrows the views below it. A row outside the
    // view (-1 included) means none. The same row again narrows nothing,
    // unless forced.
    void choosePlant(int row, bool force = false);
    void chooseBoiler(int row, bool force = false);
    void chooseGroup(int row);

    int plantRow() const { return plantRow_; }
    int boilerRow() const { return boilerRow_; }
    int groupRow() const { return groupRow_; }

    // IDs of the current rows ("" / -1 when none).
    QString plantId() const;
    QString boilerId() const;
    qint64 groupId() const;

    // Rows of a view holding the given IDs; -1 when not shown. A plant or a
    // boiler is found as every path finds it (core/plantids.h): the row
    // spelled exactly so, else the one of the stored ID that is the same ID,
    // letter case aside for every letter. Reads further rows of the view as
    // needed.
    int findPlant(const QString &plantId);
    int findBoiler(const QString &boilerId);
    int findGroup(qint64 groupId);

    // Record sources of the views.
    static QString plantsTableSql();
    static QString boilersOfPlantSql();
    static QString groupsOfBoilerSql();

Q_SIGNALS:
    // A row became current (also -1: none).
    void plantChosen(int row);
    void boilerChosen(int row);
    void groupChosen(int row);

private:
    // What to choose again after the views below a row are read: a boiler
    // and an analysis by their IDs (none: the first rows).
    struct Keep {
        QString boilerId;
        qint64 groupId = -1;
    };
    void choosePlantKeeping(int row, bool force, const Keep &keep);
    void chooseBoilerKeeping(int row, bool force, qint64 groupId);
    void showBoilersOf(const QString &plantId, const Keep &keep);
    void showGroupsOf(const QString &plantId, const QString &boilerId, qint64 groupId);

    DataView plants_;
    DataView boilers_;
    QString boilersOf_; // the plant whose boilers the boilers view shows
    DataView groups_;
    int plantRow_ = -1;
    int boilerRow_ = -1;
    int groupRow_ = -1;
};
