/*
 * Packs each cell of a sheet row into a small record and makes its text again on reading. Writing
 * goes through pack, which compares the given text with what each rule would make and stores the
 * first kind that gives the cell back unchanged. Reading switches on that kind. Texts and cells
 * that fit no rule go to a SheetTexts store, which rows can share, and the record keeps only their
 * place.
 */
#include "evaluation/sheetcells.h"

#include <cstring>
#include <limits>

SheetTexts::SheetTexts()
{
    for (int code = 0; code <= 16; ++code)
        errors_[code] = InstrumentErrorText(code);
}

QString SheetTexts::valueText(float value, ValueErrorCode code, quint8 decimals) const
{
    // Slot 16 serves every code outside 0 to 15, so -1 and 40 both show the text of code 16.
    if (code != valuecode::Valid)
        return errors_[code >= 0 && code <= 15 ? code : 16];
    return FormatMeasValue(value, code, decimals);
}

// Places are handed out in order and nothing is removed, so a place in a packed cell stays good as
// long as the store lives.
quint32 SheetTexts::keep(const QString &text)
{
    const auto at = places_.constFind(text);
    if (at != places_.constEnd())
        return at.value();
    const quint32 place = quint32(texts_.size());
    texts_.append(text);
    places_.insert(text, place);
    return place;
}

// Unlike keep, this looks for no duplicate: each call adds a cell, even when the same column is
// set again.
quint32 SheetTexts::keepCell(const SheetCell &cell)
{
    cells_.append(cell);
    return quint32(cells_.size() - 1);
}

namespace {

// Tests the bits because -0.0f == 0 holds: a negative zero must not pass as the plain 0 that cells
// read without a stored value get.
bool zeroBits(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

// A whole number as QString::number writes it ("12", "-3"; not "+3", "012").
bool wholeNumber(const QString &text, qint32 &whole)
{
    // The longest qint32, "-2147483648", has 11 characters.
    if (text.isEmpty() || text.size() > 11)
        return false;
    bool ok = false;
    whole = text.toInt(&ok);
    return ok && QString::number(whole) == text;
}

} // namespace

SheetCells::SheetCells(int count)
{
    Packed empty{};
    empty.kind = Empty;
    cells_.fill(empty, count);
}

SheetCells::SheetCells(std::initializer_list<SheetCell> cells)
{
    cells_.reserve(qsizetype(cells.size()));
    for (const SheetCell &c : cells)
        cells_.append(pack(c));
}

void SheetCells::setTexts(std::shared_ptr<SheetTexts> texts, const QDate &date, const QTime &time)
{
    // Cells set before are made again with the new texts.
    const SheetCells before = *this;
    // The copy still holds the old store and date, which its cells need to be read once these
    // members change.
    texts_ = std::move(texts);
    date_ = date;
    time_ = date.isValid() ? time : QTime();
    for (int c = 0; c < before.size(); ++c)
        cells_[c] = pack(before.at(c));
}

SheetTexts &SheetCells::texts()
{
    if (!texts_)
        texts_ = std::make_shared<SheetTexts>();
    return *texts_;
}

// The record has one 4-byte slot for a value, a whole number or a place, so a cell needing two of
// them is kept whole.
SheetCells::Packed SheetCells::pack(const SheetCell &cell)
{
    Packed p{};
    p.decimals = cell.decimals;
    p.numeric = cell.numeric;
    const bool smallCode = cell.code >= std::numeric_limits<qint8>::min()
                           && cell.code <= std::numeric_limits<qint8>::max();
    if (smallCode) {
        p.code = qint8(cell.code);
        if (cell.numeric && cell.text == texts().valueText(cell.value, cell.code, cell.decimals)) {
            p.kind = Value;
            p.value = cell.value;
            return p;
        }
        // The kinds below read back with value 0, so a cell with another value, such as 2.5 beside
        // the text "abc", falls through to Kept.
        if (zeroBits(cell.value)) {
            if (cell.text.isEmpty()) {
                p.kind = Empty;
                return p;
            }
            // A failed test may leave a number in p.whole; the later kinds overwrite it or ignore
            // it.
            if (wholeNumber(cell.text, p.whole)) {
                p.kind = Whole;
                return p;
            }
            if (date_.isValid() && cell.text == texts().dates().text(date_, time_)) {
                p.kind = Date;
                return p;
            }
            p.kind = Text;
            p.place = texts().keep(cell.text);
            return p;
        }
    }
    // The kept cell carries the real code, which may not fit in qint8.
    p.code = 0;
    p.kind = Kept;
    p.place = texts().keepCell(cell);
    return p;
}

SheetCell SheetCells::at(int column) const
{
    // The store is used unchecked here: pack creates it before it gives out a kind that needs it.
    const Packed &p = cells_.at(column);
    if (p.kind == Kept)
        return texts_->keptCell(p.place);
    SheetCell c;
    c.code = p.code;
    c.decimals = p.decimals;
    c.numeric = p.numeric;
    switch (p.kind) {
    case Value:
        c.value = p.value;
        c.text = texts_->valueText(p.value, p.code, p.decimals);
        break;
    case Whole:
        c.text = QString::number(p.whole);
        break;
    case Date:
        c.text = texts_->dates().text(date_, time_);
        break;
    case Text:
        c.text = texts_->kept(p.place);
        break;
    case Empty:
    case Kept:
        break;
    }
    return c;
}

SheetCell SheetCells::value(int column) const
{
    return column >= 0 && column < cells_.size() ? at(column) : SheetCell();
}

QString SheetCells::text(int column) const
{
    if (column < 0 || column >= cells_.size())
        return QString();
    const Packed &p = cells_.at(column);
    switch (p.kind) {
    case Value:
        return texts_->valueText(p.value, p.code, p.decimals);
    case Whole:
        return QString::number(p.whole);
    case Date:
        return texts_->dates().text(date_, time_);
    case Text:
        return texts_->kept(p.place);
    case Kept:
        return texts_->keptCell(p.place).text;
    case Empty:
        break;
    }
    return QString();
}

void SheetCells::set(int column, const SheetCell &cell)
{
    cells_[column] = pack(cell);
}

SheetCells &SheetCells::operator<<(const SheetCell &cell)
{
    cells_.append(pack(cell));
    return *this;
}
