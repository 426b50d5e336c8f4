#pragma once

#include "evaluation/valuecodes.h"
#include "evaluation/valuetext.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVector>

#include <initializer_list>
#include <memory>

// One cell: the text the grid shows and, for a computed value, what it
// rests on (a numeric cell with code 0 shows `value` with `decimals`).
struct SheetCell {
    QString text;
    float value = 0;
    ValueErrorCode code = valuecode::Valid;
    quint8 decimals = 0;
    bool numeric = false;
};

// What the texts of the cells of one sheet are made with when they are read:
// the texts of the value codes and the dates as they were when the sheet was
// filled, and the texts no rule makes (words, numbers as stored), each kept
// once.
class SheetTexts {
public:
    SheetTexts();

    // A value with its decimals, or its code's text.
    QString valueText(float value, ValueErrorCode code, quint8 decimals) const;
    const DateTimeText &dates() const { return dates_; }

    // The place of a text among those kept (added the first time).
    quint32 keep(const QString &text);
    const QString &kept(quint32 place) const { return texts_.at(place); }
    // Cells kept whole (a value whose text no rule makes).
    quint32 keepCell(const SheetCell &cell);
    const SheetCell &keptCell(quint32 place) const { return cells_.at(place); }

private:
    QString errors_[17]; // the codes 0 to 15 and any other
    DateTimeText dates_;
    QVector<QString> texts_;
    QHash<QString, quint32> places_;
    QVector<SheetCell> cells_;
};

// The cells of one row of the sheet, kept compactly: a cell holds its value,
// code, decimals and flags; its text is made when it is read, by the rule
// that made it (a value with its decimals or its code's text, a whole
// number, the row's date), and only a text no rule makes is kept, once per
// sheet. Reading a cell gives it whole, with its text.
class SheetCells {
public:
    SheetCells() = default;
    // `count` empty cells.
    explicit SheetCells(int count);
    SheetCells(std::initializer_list<SheetCell> cells);

    // The texts of a computed row are made with its sheet's texts and its
    // date (the date a cell may show).
    void setTexts(std::shared_ptr<SheetTexts> texts, const QDate &date, const QTime &time);

    int size() const { return int(cells_.size()); }
    bool isEmpty() const { return cells_.isEmpty(); }
    SheetCell at(int column) const;
    // An empty cell outside the row.
    SheetCell value(int column) const;
    // The text of a cell; empty outside the row.
    QString text(int column) const;
    void set(int column, const SheetCell &cell);
    SheetCells &operator<<(const SheetCell &cell);

    class const_iterator {
    public:
        const_iterator(const SheetCells *cells, int at) : cells_(cells), at_(at) {}
        SheetCell operator*() const { return cells_->at(at_); }
        const_iterator &operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return at_ != o.at_; }
        bool operator==(const const_iterator &o) const { return at_ == o.at_; }

    private:
        const SheetCells *cells_;
        int at_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    enum Kind : quint8 { Empty, Value, Whole, Date, Text, Kept };
    struct Packed {
        union {
            float value;   // Value
            qint32 whole;  // Whole
            quint32 place; // Text, Kept
        };
        qint8 code;
        quint8 decimals;
        Kind kind;
        bool numeric;
    };
    static_assert(sizeof(Packed) == 8, "a cell takes 8 bytes");

    Packed pack(const SheetCell &cell);
    SheetTexts &texts();

    QVector<Packed> cells_;
    std::shared_ptr<SheetTexts> texts_;
    QDate date_;
    QTime time_;
};
