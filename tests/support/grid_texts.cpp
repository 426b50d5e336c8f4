/*
 * Measures texts with font metrics or size hints and compares the pixels they need with the room
 * the widget has at the moment of the call. The grid and list functions walk the model, skip what
 * is hidden and return one line per cut text; the label function answers with a bool and leaves
 * the measurement in its out parameter. Nothing is painted and no state is kept, so sizes, fonts
 * and model contents must be in place before the call.
 */
#include "tests/support/grid_texts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>

QStringList CutGridTexts(const QTableView &grid, int rows)
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return cut;
    const QHeaderView *header = grid.horizontalHeader();
    const QString name = grid.objectName();
    // The text of a cell is drawn inside its grid line, between the style's
    // text margins.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int gridLine = grid.showGrid() ? 1 : 0;
    // A model with fewer rows than asked for is read to its end; with rows at 0 the headings are
    // still checked.
    const int read = std::min(rows, model->rowCount());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const int width = grid.columnWidth(c);
        if (header->sectionSizeHint(c) > width)
            cut << QStringLiteral("%1 heading %2: needs %3 px in %4")
                       .arg(name, caption)
                       .arg(header->sectionSizeHint(c))
                       .arg(width);
        for (int r = 0; r < read; ++r) {
            const QModelIndex index = model->index(r, c);
            // The text as the cell's delegate writes it.
            const auto *delegate =
                qobject_cast<const QStyledItemDelegate *>(grid.itemDelegateForIndex(index));
            // displayText() formats numbers and dates for the grid's locale, so its length can
            // differ from toString(). A delegate of another class falls back to the plain value.
            const QString text = delegate ? delegate->displayText(index.data(), grid.locale())
                                          : index.data().toString();
            QFont font = grid.font();
            // A font set by the model for one cell replaces the grid's, since a bold text needs
            // more width than the same text in regular weight.
            const QVariant own = index.data(Qt::FontRole);
            if (own.isValid())
                font = own.value<QFont>();
            // With a margin of 3 and a grid line, a text 50 px wide needs 50 + 2 * 3 + 1 = 57 px:
            // it fits a column of 57 and is cut in one of 56.
            const int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * margin + gridLine;
            if (needed > width)
                cut << QStringLiteral("%1 row %2 %3: %4 needs %5 px in %6")
                           .arg(name)
                           .arg(r)
                           .arg(caption, text)
                           .arg(needed)
                           .arg(width);
        }
    }
    return cut;
}

QStringList CutListTexts(const QListView &list)
{
    QStringList cut;
    const QAbstractItemModel *model = list.model();
    if (!model)
        return cut;
    // The viewport leaves out the frame and a visible scroll bar, so this is the width the entries
    // are drawn in.
    const int width = list.viewport()->width();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, list.modelColumn());
        if (list.isRowHidden(r))
            continue;
        const int needed = list.sizeHintForIndex(index).width();
        if (needed > width)
            cut << QStringLiteral("%1 row %2: %3 needs %4 px in %5")
                       .arg(list.objectName())
                       .arg(r)
                       .arg(index.data().toString())
                       .arg(needed)
                       .arg(width);
    }
    return cut;
}

// Rich text is laid out in a document, one-line text is measured by its advance, and wrapped text
// is checked word by word and then by height. The measurement goes to why on success too, so the
// bool alone tells the outcome.
bool ShowsWholeText(const QLabel &label, QString &why)
{
    const QRect room = label.contentsRect();
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (rich) {
        QTextDocument doc;
        // A document has a margin by default, which would be counted as part of the text.
        doc.setDocumentMargin(0);
        doc.setDefaultFont(label.font());
        doc.setHtml(label.text());
        // Without a text width the lines break just where the markup breaks them, so idealWidth()
        // gives the longest one. With it, a wider result means content that cannot be wrapped.
        if (label.wordWrap())
            doc.setTextWidth(room.width());
        const qreal widest = doc.idealWidth();
        if (widest > room.width()) {
            why = QStringLiteral("a line %1 px wide in %2").arg(widest).arg(room.width());
            return false;
        }
        why = QStringLiteral("%1 px high in %2").arg(doc.size().height()).arg(room.height());
        return doc.size().height() <= room.height();
    }
    QString text = label.text();
    // Pairs are parked as a control character before single marks are removed, or both halves
    // would go: "&Save && close" becomes "Save & close".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const QFontMetrics fm = label.fontMetrics();
    if (!label.wordWrap()) {
        why = QStringLiteral("%1 px wide in %2").arg(fm.horizontalAdvance(text)).arg(room.width());
        return fm.horizontalAdvance(text) <= room.width();
    }
    // A word wider than the room sticks out sideways, which the height check below would not tell.
    // A no-break space does not split here, so the texts it joins are measured as one.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (fm.horizontalAdvance(word) > room.width()) {
            why = QStringLiteral("\"%1\" is %2 px wide in %3")
                      .arg(word)
                      .arg(fm.horizontalAdvance(word))
                      .arg(room.width());
            return false;
        }
    }
    // The rectangle is far higher than a label, so the height returned is what the wrapped lines
    // need and not a limit.
    const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                         int(label.alignment()) | Qt::TextWordWrap, text);
    why = QStringLiteral("%1 px high in %2").arg(needed.height()).arg(room.height());
    return needed.height() <= room.height();
}
