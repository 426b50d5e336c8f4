#pragma once

#include "core/database.h"
#include "tests/support/test_folder.h"

#include <QString>
#include <QVariantList>

class QWidget;

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A program folder of its own with an empty Gas.mdb open as gDB, and helpers
// that write rows the way the program's other writers do.
class BrowserDb : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void addPlant(const QString &id, const QString &name = QString(),
                  const QString &address = QString(), const QString &city = QString());
    void addBoiler(const QString &plant, const QString &boiler,
                   const QString &description = QString(), int fuel = 0);
    // Returns the Group ID given by the database (or the one asked for).
    qint64 addGroup(const QString &plant, const QString &boiler, const QString &isoDate,
                    qint64 groupId = 0);
    void addMeasure(qint64 group, int number);
    void addFuel(int number, const QString &name);
    qint64 count(const QString &table);

    // Acts on the next modal window once it is shown (the modal loop runs).
    static void whenModal(std::function<void(QWidget *)> act);
    // Types a text key by key into the widget that has the focus, as a
    // keyboard does, accented letters too (each key carries its letter).
    static void typeText(const QString &text);

    TestFolder folder;
};
