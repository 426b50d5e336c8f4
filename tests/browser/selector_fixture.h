#pragma once

#include "browser/frmanalysissel.h"
#include "browser/selectorlinks.h"
#include "tests/browser/browser_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

// The analysis selector loaded on the fixture's database; the links to the
// other windows start empty and are restored afterwards.
class Selector : public BrowserDb {
protected:
    void TearDown() override
    {
        window.reset();
        selectorLinks() = SelectorLinks();
        BrowserDb::TearDown();
    }

    frmAnalysisSel &open()
    {
        window = std::make_unique<frmAnalysisSel>();
        window->load();
        return *window;
    }

    // The visible column captions of a grid, in column order.
    static QStringList shownFields(DataGrid *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->isColumnVisible(c))
                out << grid->dataField(c);
        return out;
    }

    static QStringList columnValues(DataGrid *grid, const char *field)
    {
        QStringList out;
        const int c = grid->columnOfField(QString::fromLatin1(field));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data(Qt::EditRole).toString();
        return out;
    }

    // Moves a grid to a row as the user's click does.
    static void clickRow(DataGrid *grid, int row)
    {
        int column = 0;
        while (column < grid->columnCount() && !grid->isColumnVisible(column))
            ++column;
        grid->setCurrentIndex(grid->model()->index(row, column));
    }

    // Edits one cell as the grid's editor does when the edit ends.
    static void editCell(DataGrid *grid, int row, const char *field, const QVariant &value)
    {
        const int c = grid->columnOfField(QString::fromLatin1(field));
        grid->setCurrentIndex(grid->model()->index(row, c));
        grid->model()->setData(grid->model()->index(row, c), value, Qt::EditRole);
    }

    std::unique_ptr<frmAnalysisSel> window;
};
