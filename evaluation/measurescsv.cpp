/*
 * Builds the measures CSV from the sheet and the window's labels, and writes it to a file or
 * returns it as text. Both ways run through writeCsv, which appends to a CsvOut: without a flush
 * function the text stays whole, with one it is handed on in pieces between rows. The export
 * command asks for the name, calls the writer and shows its error text when that fails.
 */
#include "evaluation/measurescsv.h"

#include "core/dbfile.h"
#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "platform/dialogs.h"

#include <QSaveFile>

#include <functional>

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kLineEnd = QStringLiteral("\r\n");

// Doubles inner quotes before adding the outer ones: a"b becomes "a""b".
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A cell text: quoted only when it would break the line into other fields.
QString field(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n'))
            return quoted(text);
    return text;
}

// Captions mark their shortcut key with "&", which is dropped here: "%Ref. &O2 for CO" is written
// as "%Ref. O2 for CO".
QString label(QString text)
{
    text.remove(QLatin1Char('&'));
    return quoted(text);
}

// A number as a print statement writes it: a blank for the sign of a
// number that is not negative, one blank after.
QString printedNumber(double value)
{
    // 3.5 gives " 3.5 ", while a negative number has no leading blank.
    return (value < 0 ? QString() : QStringLiteral(" ")) + GeneralText(value) + QStringLiteral(" ");
}

// The file's text as it is made: held whole, or handed on a piece at a
// time (a large analysis is never held as one text).
struct CsvOut {
    QString text;
    std::function<void(const QString &piece)> flush; // none: keep it all

    // Called after a complete row, so a piece handed on from here ends at a line end and no
    // character is split between two UTF-8 conversions. The limit is 65536 UTF-16 units; a piece
    // can be longer by up to the row that crossed it.
    void pieceDone()
    {
        if (flush && text.size() >= 1 << 16) {
            flush(text);
            text.clear();
        }
    }
};

// The rows of a block: how many, and each in turn (a measure not yet
// computed is computed as it is written).
using RowAt = std::function<const SheetRow &(int row)>;

// Writes the captions, an empty line, the rows and two empty lines; a block without rows still
// gets its captions.
void writeBlock(CsvOut &out, const QVector<SheetColumn> &columns, int rowCount, const RowAt &rowAt,
                const QVector<bool> &visible)
{
    QVector<int> shown;
    // A non-empty visible list replaces the columns' own flags, and a column beyond its end is
    // hidden. The index is used both for columns.at and for the cells, so it must equal the
    // column's position in the list.
    for (const SheetColumn &c : columns)
        if (visible.isEmpty() ? c.visible : (c.index < visible.size() && visible.at(c.index)))
            shown.append(c.index);
    for (int i : shown)
        out.text += quoted(columns.at(i).caption) + kSeparator;
    out.text += kLineEnd + kLineEnd;
    for (int r = 0; r < rowCount; ++r) {
        // The reference is used only until this row is written, before the next one is asked for.
        const SheetRow &row = rowAt(r);
        for (int i : shown) {
            out.text += field(row.cells.text(i));
            out.text += kSeparator;
        }
        out.text += kLineEnd;
        out.pieceDone();
    }
    out.text += kLineEnd + kLineEnd;
}

void writeCsv(CsvOut &out, const MeasuresSheet &sheet, const MeasuresCsvView &view)
{
    out.text += label(view.plantLabel) + kSeparator + quoted(view.plant) + kLineEnd + kLineEnd;
    out.text += label(view.boilerLabel) + kSeparator + quoted(view.boiler) + kLineEnd + kLineEnd;
    out.text += label(view.fuelLabel) + kSeparator + quoted(view.fuel) + kLineEnd + kLineEnd;
    for (int i = 0; i < 2; ++i)
        out.text +=
            label(view.refO2Label[i]) + kSeparator + printedNumber(view.refO2[i]) + kLineEnd;
    out.text += kLineEnd;
    // The lambdas must name their reference return type. Without it they would return a copy, and
    // the reference handed out by RowAt would point to a destroyed row.
    writeBlock(
        out, sheet.groupXColumns, int(sheet.groupRows.size()),
        [&sheet](int r) -> const SheetRow & { return sheet.groupRows.at(r); }, view.groupXVisible);
    writeBlock(
        out, sheet.measureColumns, sheet.measureArrayRows(),
        [&sheet](int r) -> const SheetRow & { return sheet.measureRow(r); }, view.measuresVisible);
}

} // namespace

// The "&" marks stay in these labels; they are removed only when the file is written.
MeasuresCsvView TranslatedCsvLabels(quint8 clientType)
{
    MeasuresCsvView v;
    v.plantLabel = clientType == 0 ? T(QStringLiteral("TypeClientSing"), QStringLiteral("Client"))
                                   : T(QStringLiteral("TypePlantSing"), QStringLiteral("Plant"));
    v.boilerLabel = T(QStringLiteral("BoilerID"), QStringLiteral("Boiler ID"));
    v.fuelLabel = T(QStringLiteral("frmMeasures!lblfuel"), QStringLiteral("&Fuel"));
    v.refO2Label[0] =
        T(QStringLiteral("frmMeasures!TDBNumreferenceo2#0"), QStringLiteral("%Ref. &O2 for CO"));
    v.refO2Label[1] = T(QStringLiteral("frmMeasures!TDBNumreferenceo2#1"),
                        QStringLiteral("%Ref. O2 for ot&hers"));
    return v;
}

QString MeasuresCsvText(const MeasuresSheet &sheet, const MeasuresCsvView &view)
{
    // With no flush set, nothing is handed on and text holds the whole file at the end.
    CsvOut out;
    writeCsv(out, sheet, view);
    return out.text;
}

bool WriteMeasuresCsv(const QString &path, const MeasuresSheet &sheet, const MeasuresCsvView &view,
                      QString *error)
{
    if (error)
        error->clear();
    if (path.trimmed().isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Leaving
    // without a commit discards what was written.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    CsvOut out;
    // Once a write fails, ok stays false and later pieces are skipped. The count is compared in
    // bytes, since UTF-8 can need several for one character.
    out.flush = [&](const QString &piece) {
        const QByteArray bytes = piece.toUtf8();
        ok = ok && file.write(bytes) == bytes.size();
    };
    if (ok) {
        writeCsv(out, sheet, view);
        // Hands on the rest, which never reached the piece size; a small file is written entirely
        // here.
        out.flush(out.text);
    }
    if (ok && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool ExportMeasuresCsv(const MeasuresSheet &sheet, const MeasuresCsvView &view)
{
    platform::FileRequest request;
    request.defaultExtension = QStringLiteral("csv");
    request.filters = {{QStringLiteral("*.csv"), QStringLiteral("CSV file (*.csv)")}};
    request.quoteRefusal = T(QStringLiteral("msg_FileNameQuote"),
                             QStringLiteral("A file name cannot hold a double quote (\")"));
    const QString file = ChooseFileToWrite(request);
    // Returning here keeps a cancelled dialog from showing a failure message with an empty reason.
    if (file.trimmed().isEmpty())
        return false;
    QString error;
    if (WriteMeasuresCsv(file, sheet, view, &error))
        return true;
    platform::showMessage(T(QStringLiteral("msg_CsvNotWritten"),
                            QStringLiteral("The file %1% could not be written: %2%"), {file, error}),
                          platform::Icon::Critical);
    return false;
}
