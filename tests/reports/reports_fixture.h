#pragma once

#include "core/appstate.h"
#include "core/errors.h"
#include "evaluation/measuressheet.h"
#include "evaluation/valuetext.h"
#include "reports/registerreports.h"
#include "tests/reports/print_double.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A measures sheet made by hand: columns by data field and caption (array
// column = position), rows of cell texts, each row dated by the given date
// (an invalid one: no date), and the spare averages row, which holds texts
// no reader may take for values.
struct ColumnSpec {
    const char *field;
    const char *caption;
};

inline MeasuresSheet SheetOf(const QVector<ColumnSpec> &columns, const QVector<QStringList> &rows,
                             const QVector<QDateTime> &dates = {})
{
    MeasuresSheet sheet;
    for (int i = 0; i < columns.size(); ++i) {
        SheetColumn c;
        c.dataField = QString::fromLatin1(columns.at(i).field);
        c.code = quint8(c.dataField.mid(6).toInt());
        c.index = i;
        c.caption = QString::fromUtf8(columns.at(i).caption);
        sheet.measureColumns << c;
    }
    for (int r = 0; r < rows.size(); ++r) {
        SheetRow row;
        row.key = r + 1;
        if (r < dates.size() && dates.at(r).isValid()) {
            row.date = dates.at(r).date();
            row.time = dates.at(r).time();
        }
        for (const QString &text : rows.at(r)) {
            SheetCell cell;
            cell.text = text;
            for (ValueErrorCode code = 1; code <= 15; ++code)
                if (text == InstrumentErrorText(code))
                    cell.code = code;
            row.cells << cell;
        }
        sheet.measureRows << row;
    }
    SheetRow spare;
    spare.spare = true;
    for (int i = 0; i < columns.size(); ++i) {
        SheetCell cell;
        cell.text = i == 0 ? QStringLiteral("Average") : QStringLiteral("words");
        spare.cells << cell;
    }
    sheet.measureRows << spare;
    return sheet;
}

// The text pdftotext reads from a PDF (layout kept, ligatures such as "ff"
// spelt out); empty when it fails.
inline QString PdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// pdfinfo's "Pages" and "Page size" (points) of a PDF.
inline int PdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

inline QSizeF PdfPageSize(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A program folder of its own (with the files the reports read), scripted
// dialogs and printers, the report windows registered; what a test changes
// in the run's state is put back.
class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gErr = ErrRecord();
        oldPrintSettings_ = gGridPrintSettings;
        gGridPrintSettings = QVariant();
        RegisterReportWindows();
    }
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("frm")))
                delete w;
        QApplication::processEvents();
        Windows::unregisterAll();
        gGridPrintSettings = oldPrintSettings_;
        gErr = ErrRecord();
    }

    QString copy(const char *name) { return folder.copyFromApp(QString::fromLatin1(name)); }

    TestFolder folder;
    ScriptedDialogs dialogs;
    ScriptedPrinters printers{folder.path()};

private:
    QVariant oldPrintSettings_;
};
