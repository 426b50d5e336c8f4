// mkmanual CHAPTERS PICTURES OUTPUT.pdf VERSION
// Makes the user manual: every *.md file of CHAPTERS but README.md, in the
// order of their names, laid out on A4 pages with a cover, a contents list
// with page numbers and page numbers at the foot of every page. A level-1
// heading starts a chapter on a new page. A line of its own of the form
//     ![Caption](name.png)
// is a picture with its caption; the picture is looked up in PICTURES (the
// window shots the build draws) and then in CHAPTERS. Run on the offscreen
// platform by the build; see data/manual/README.md.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cstdio>

namespace {

// Paper and type, in millimetres and points.
constexpr double kDpi = 1200;
// Space above and below the text; the footer is drawn inside the lower one.
constexpr double kMarginMm = 20;
// Space left and right of the text.
constexpr double kInnerMarginMm = 22;
constexpr double kBodyPt = 10.5;
// Indexed by heading level, so slot 0 is only a filler. headingChars() gives levels below 3 the
// size of level 3.
constexpr double kHeadingPt[4] = {0, 20, 14, 12};
const QColor kHeadingColour(0, 51, 102);
const QString kFamily = QStringLiteral("DejaVu Sans");

// Lengths of the text formats (margins, paddings, indents, tab stops,
// picture sizes) are in pixels of a 96-dot screen: the layout scales them
// to the writer's resolution. Page sizes and painting are in the writer's
// own pixels.
double px(double pt)
{
    // 72 points and 96 pixels both make an inch, so 12 pt gives 16.
    return pt * 96.0 / 72.0;
}

// The way back from the writer's pixels to format pixels: 1200 of them, one inch at kDpi, give 96.
double toFormat(double devicePixels)
{
    return devicePixels * 96.0 / kDpi;
}

// 25.4 mm give 1200 pixels, and the 20 mm margin about 945.
double mmToPx(double mm)
{
    return mm * kDpi / 25.4;
}

// A picture's place in the list is the number in its marker, which is how picture() finds it
// again.
struct Picture {
    QString file;
    QString caption;
};

// The page stays 0 until findPages() has run, and entryText() takes 0 as not yet known.
struct Heading {
    int level;
    QString text;
    int page = 0;
};

// Ends the process with status 1 from wherever it is called, so callers need no error path of
// their own.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "mkmanual: %s\n", qPrintable(why));
    std::exit(1);
}

// marker("ENTRY", 3) gives MKMANUALENTRY3. Letters and digits alone mean nothing to Markdown, so
// the word comes through the import as a paragraph that style() can recognise.
QString marker(const char *kind, int n)
{
    return QStringLiteral("MKMANUAL%1%2").arg(QLatin1String(kind)).arg(n);
}

// The chapters run together; picture lines become marker paragraphs.
QString readChapters(const QString &folder, QList<Picture> &pictures)
{
    // The first group is the caption, which may be empty; the second is the file name, which may
    // hold neither a space nor a closing bracket.
    const QRegularExpression pictureLine(QStringLiteral("^!\\[(.*)\\]\\(([^)\\s]+)\\)\\s*$"));
    QString all;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (name.compare(QLatin1String("README.md"), Qt::CaseInsensitive) == 0)
            continue;
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Trimming lets an indented line, or one ending in a carriage return, count as a
            // picture too.
            const QRegularExpressionMatch m = pictureLine.match(line.trimmed());
            if (m.hasMatch()) {
                // The line feeds put a blank line on both sides, so the marker becomes a paragraph
                // of its own even straight after text. Its number is the list size before the
                // append, which is the index the picture is about to get.
                all += QStringLiteral("\n") + marker("PICTURE", int(pictures.size())) + QStringLiteral("\n\n");
                pictures.append({m.captured(2), m.captured(1)});
            } else {
                all += line + QLatin1Char('\n');
            }
        }
        // Leaves a blank line between two files, so the last paragraph of one cannot run into the
        // first line of the next when the file lacks a final line feed.
        all += QLatin1Char('\n');
    }
    return all;
}

QTextCharFormat textFormat(double pt, bool bold = false, bool italic = false,
                           const QColor &colour = Qt::black)
{
    QTextCharFormat f;
    f.setFontFamilies({kFamily});
    f.setFontPointSize(pt);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setForeground(colour);
    return f;
}

// Replaces the text of a marker block.
void setBlock(QTextBlock block, const QString &text, const QTextCharFormat &chars,
              const QTextBlockFormat &format)
{
    QTextCursor c(block);
    c.select(QTextCursor::BlockUnderCursor);
    c.setPosition(block.position());
    // length() counts the block's separator, hence the minus one: a marker of 14 characters has
    // length 15 and exactly 14 are selected. The separator survives, so the block stays the same
    // one and the handles kept in entries_ remain usable.
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    c.setBlockFormat(format);
    c.insertText(text, chars);
}

// Holds the manual as one text document laid out for the PDF writer. build() has to come before
// print(). Marker paragraphs carry the places of cover, contents and pictures through the Markdown
// import, and the numbers in them index headings_ and pictures_.
class Manual {
public:
    Manual(QPdfWriter &pdf, const QString &chapters, const QString &pictures, const QString &version)
        : pdf_(pdf), chapterDir_(chapters), pictureDir_(pictures), version_(version)
    {
        // The layout measures text with this device. The writer's resolution must therefore be set
        // already, or the line breaks and page heights would not match what print() paints.
        doc_.documentLayout()->setPaintDevice(&pdf_);
        QFont body(kFamily);
        body.setPointSizeF(kBodyPt);
        doc_.setDefaultFont(body);
        doc_.setIndentWidth(px(16));
        // print() moves the painter in by the margins itself, so a margin of the document would
        // come on top of them.
        doc_.setDocumentMargin(0);
    }

    // The order matters: style() fills entries_ and sets the page breaks, the page size divides
    // the text into pages, and only then can findPages() tell where headings fall. The contents
    // lines are first laid out with placeholder numbers, then rewritten. The last findPages()
    // refreshes headings_ but does not touch the printed lines again.
    void build()
    {
        QString text = readChapters(chapterDir_, pictures_);
        // The headings are known only after the import: a first import
        // finds them, the real one has the contents lines in front.
        doc_.setMarkdown(text);
        // Levels 1 and 2 get a line in the contents; deeper headings do not. The text is copied
        // because the second import throws these blocks away.
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
            if (const int level = b.blockFormat().headingLevel(); level == 1 || level == 2)
                headings_.append({level, b.text()});
        QString front = marker("SPACE", 0) + QStringLiteral("\n\n") + marker("TITLE", 0)
                        + QStringLiteral("\n\n") + marker("SUBTITLE", 0)
                        + QStringLiteral("\n\n") + marker("CONTENTS", 0) + QStringLiteral("\n\n");
        // One marker for each heading, in the same order, so that entry i always belongs to
        // headings_[i]. style(), fillContents() and findPages() rely on this.
        for (int i = 0; i < headings_.size(); ++i)
            front += marker("ENTRY", i) + QStringLiteral("\n\n");
        doc_.setMarkdown(front + text);
        style();
        doc_.setPageSize(QSizeF(bodyWidth(), bodyHeight()));
        findPages();
        fillContents(); // the same lines with their numbers: the layout stays
        findPages();
    }

    // The document is one tall strip in which page n, counted from 0, begins at n times the body
    // height. Each round paints one slice of it on a fresh sheet.
    void print()
    {
        QPainter painter(&pdf_);
        const int pages = doc_.pageCount();
        const QRectF body(0, 0, bodyWidth(), bodyHeight());
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                pdf_.newPage();
            painter.save();
            painter.translate(mmToPx(kInnerMarginMm), mmToPx(kMarginMm));
            // Pulls the strip up so that the slice lands between the margins: on page 2, something
            // at 2 * bodyHeight() + 100 comes out 100 pixels below the top margin.
            painter.translate(0, -page * bodyHeight());
            // Only the lines of this page: a line on the edge of the next
            // one would be drawn, clipped, and found by a text search.
            doc_.drawContents(&painter,
                              body.adjusted(0, 0, 0, -1).translated(0, page * bodyHeight()));
            painter.restore();
            // The cover carries no number but is counted, so the sheet after it shows 2, in step
            // with the numbers findPages() works out.
            if (page > 0)
                footer(painter, page + 1);
        }
    }

private:
    // The writer's own page margins are set to zero in main(), so width() is the whole sheet. On
    // A4 this leaves about 166 mm, and the height below about 257 mm.
    double bodyWidth() const { return pdf_.width() - 2 * mmToPx(kInnerMarginMm); }
    double bodyHeight() const { return pdf_.height() - 2 * mmToPx(kMarginMm); }

    void footer(QPainter &painter, int number)
    {
        QFont f(kFamily);
        f.setPointSizeF(8.5);
        // Tying the font to the writer makes its point size count at the writer's resolution.
        painter.setFont(QFont(f, &pdf_));
        painter.setPen(QColor(90, 90, 90));
        // A strip 6 mm high that starts 6 mm under the text, across the full sheet so that the
        // number is centred on the paper. It needs the painter back in page coordinates, which
        // restore() in print() sees to.
        const QRectF foot(0, pdf_.height() - mmToPx(kMarginMm) + mmToPx(6), pdf_.width(), mmToPx(6));
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Cindral – %1").arg(number));
    }

    // Turns the markers into their real contents and gives every other kind of block its spacing.
    // The tests run from the most special case to the most general, since a marker is also an
    // ordinary paragraph.
    void style()
    {
        QTextBlockFormat paragraph;
        paragraph.setBottomMargin(px(5));
        paragraph.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
        // The blocks are listed before any is changed, because picture() adds a caption block that
        // a walk over the live document would then visit as well.
        QList<QTextBlock> blocks;
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
            blocks.append(b);
        int entry = 0;
        for (const QTextBlock &b : blocks) {
            const QString t = b.text();
            if (t == marker("SPACE", 0)) {
                // The title stands a third down the cover.
                QTextBlockFormat f;
                // 70 mm are about 3307 writer pixels, which toFormat() turns into the 264.6 that
                // the format expects.
                f.setLineHeight(toFormat(mmToPx(70)), QTextBlockFormat::FixedHeight);
                setBlock(b, QString(), textFormat(kBodyPt), f);
            } else if (t == marker("TITLE", 0)) {
                QTextBlockFormat f;
                f.setAlignment(Qt::AlignHCenter);
                setBlock(b, QStringLiteral("Cindral"), textFormat(34, true, false, kHeadingColour), f);
            } else if (t == marker("SUBTITLE", 0)) {
                QTextBlockFormat f;
                f.setTopMargin(px(12));
                f.setAlignment(Qt::AlignHCenter);
                // A line separator keeps both lines in one block; with a plain line feed
                // insertText() would start a second one.
                setBlock(b, QStringLiteral("User manual\nVersion %1").arg(version_).replace(QLatin1Char('\n'), QChar::LineSeparator),
                         textFormat(16, false, false, kHeadingColour), f);
            } else if (t == marker("CONTENTS", 0)) {
                // As a level-1 heading with a page break it ends the cover. findPages() does not
                // take it for a chapter, because it stands before the entries.
                setBlock(b, QStringLiteral("Contents"), headingChars(1), headingFormat(1, true));
            } else if (t.startsWith(QLatin1String("MKMANUALENTRY"))) {
                // The handle is kept because the marker text, the only thing that identifies the
                // block, is overwritten next.
                entries_.append(b);
                setBlock(b, entryText(entry), entryChars(entry), entryFormat(entry));
                ++entry;
            } else if (t.startsWith(QLatin1String("MKMANUALPICTURE"))) {
                // "MKMANUALPICTURE" has 15 letters, so the number starts at position 15.
                picture(b, t.mid(15).toInt());
            } else if (const int level = b.blockFormat().headingLevel(); level > 0) {
                QTextCursor c(b);
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                c.setBlockFormat(headingFormat(level, level == 1));
                // Replaces the character format of the whole heading, including the size the
                // import chose and any emphasis inside it.
                c.setCharFormat(headingChars(level));
            } else if (!b.textList() && !b.text().isEmpty()) {
                QTextCursor c(b);
                // Begins with the imported format and changes only the spacing, so an indent the
                // import has set is kept.
                QTextBlockFormat f = b.blockFormat();
                f.setBottomMargin(paragraph.bottomMargin());
                f.setLineHeight(paragraph.lineHeight(), paragraph.lineHeightType());
                c.setBlockFormat(f);
            } else if (b.textList()) {
                QTextCursor c(b);
                QTextBlockFormat f = b.blockFormat();
                // Items of a list stand closer together than paragraphs, 2 points instead of 5.
                f.setBottomMargin(px(2));
                f.setLineHeight(paragraph.lineHeight(), paragraph.lineHeightType());
                c.setBlockFormat(f);
            }
        }
        styleTables(doc_.rootFrame());
    }

    // Goes down into every child frame, whether or not it is a table, so that a table within
    // another is reached too.
    void styleTables(QTextFrame *frame)
    {
        for (QTextFrame *child : frame->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                QTextTableFormat f = table->format();
                f.setBorder(px(0.5));
                f.setBorderBrush(QColor(150, 150, 150));
                f.setBorderCollapse(true);
                f.setCellPadding(px(3));
                f.setCellSpacing(0);
                f.setTopMargin(px(4));
                f.setBottomMargin(px(8));
                // A table that runs over a page end repeats its first row at the top of the next
                // page.
                f.setHeaderRowCount(1);
                table->setFormat(f);
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCellFormat head;
                    head.setBackground(QColor(225, 232, 240));
                    table->cellAt(0, c).setFormat(head);
                }
            }
            styleTables(child);
        }
    }

    QTextCharFormat headingChars(int level) const
    {
        // The bounds keep the index inside the array: a level-5 heading is set in the 12 pt of
        // level 3.
        return textFormat(kHeadingPt[qBound(1, level, 3)], true, false, kHeadingColour);
    }

    QTextBlockFormat headingFormat(int level, bool newPage) const
    {
        QTextBlockFormat f;
        // The level has to be set again, because this format replaces the imported one entirely
        // and findPages() later recognises headings by it.
        f.setHeadingLevel(level);
        f.setTopMargin(px(level == 1 ? 0 : 12));
        f.setBottomMargin(px(level == 1 ? 14 : 5));
        if (newPage)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    // Chapter or section name, a tab, then the page. A section "Printing" on page 7 gives four
    // spaces, "Printing", the tab and 7; before the pages are known, 00 holds the place of the
    // number.
    QString entryText(int i) const
    {
        const Heading &h = headings_.at(i);
        // Sections stand a little in from their chapter.
        return (h.level == 1 ? QString() : QStringLiteral("    ")) + h.text + QLatin1Char('\t') + (h.page > 0 ? QString::number(h.page) : QStringLiteral("00"));
    }
    QTextCharFormat entryChars(int i) const
    {
        return textFormat(headings_.at(i).level == 1 ? 11.5 : kBodyPt, headings_.at(i).level == 1);
    }
    QTextBlockFormat entryFormat(int i) const
    {
        QTextBlockFormat f;
        const bool chapter = headings_.at(i).level == 1;
        f.setTopMargin(chapter ? px(7) : 0);
        f.setBottomMargin(px(2));
        // The page number at the right edge.
        f.setTabPositions({QTextOption::Tab(toFormat(bodyWidth()) - px(1), QTextOption::RightTab)});
        return f;
    }

    // Puts picture n and its caption in the place of the marker block. A file that is missing or
    // cannot be decoded does not stop the build: a note in the text and a warning on stderr stand
    // in for it.
    void picture(const QTextBlock &block, int n)
    {
        const Picture &p = pictures_.at(n);
        QImage image;
        // The first folder with a loadable file wins. A failed load leaves the image null, which
        // is what the test further down relies on.
        for (const QString &dir : {pictureDir_, chapterDir_})
            if (image.load(QDir(dir).filePath(p.file)))
                break;
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(px(6));
        QTextCursor c(block);
        // Selects the marker text, so that the insertion below replaces it instead of standing
        // beside it.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.setBlockFormat(centred);
        if (image.isNull()) {
            std::fprintf(stderr, "mkmanual: warning: no picture %s\n", qPrintable(p.file));
            c.insertText(QStringLiteral("[picture %1]").arg(p.file), textFormat(kBodyPt, false, true));
        } else {
            // As large as on a screen, at most the width of the text and
            // half the height of a page.
            double w = image.width();
            double h = image.height();
            // The text is about 627 format pixels wide and half its height about 486. A picture of
            // 1200 by 600 is thus scaled by 0.52 to about 627 by 314, while one of 300 by 200
            // keeps its size, since the factor never exceeds 1.
            const double scale = std::min({1.0, toFormat(bodyWidth()) / w,
                                           toFormat(bodyHeight()) * 0.5 / h});
            w *= scale;
            h *= scale;
            // Named by its number and not by its file, so each use in the text has a resource of
            // its own.
            const QUrl name(QStringLiteral("picture:%1").arg(n));
            doc_.addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat f;
            f.setName(name.toString());
            f.setWidth(w);
            f.setHeight(h);
            c.insertImage(f);
        }
        QTextBlockFormat caption = centred;
        caption.setTopMargin(px(3));
        caption.setBottomMargin(px(10));
        // The caption follows in a new block, also after a missing picture. The character format
        // given here is the one the text inserted next takes on.
        c.insertBlock(caption, textFormat(9.5, false, true, QColor(60, 60, 60)));
        c.insertText(p.caption);
    }

    // Walks the laid-out document and matches the headings behind the contents list, in order,
    // with headings_. Without headings there are no entries either, and nothing is done.
    void findPages()
    {
        QAbstractTextDocumentLayout *layout = doc_.documentLayout();
        int i = 0;
        bool afterContents = false;
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            if (entries_.contains(b)) {
                afterContents = true;
                continue;
            }
            if (!afterContents)
                continue;
            const int level = b.blockFormat().headingLevel();
            if ((level == 1 || level == 2) && i < headings_.size()) {
                // A heading whose top lies 2.4 body heights down the strip is on page 3. The same
                // body height must be used here, in the page size and in print().
                headings_[i].page = int(layout->blockBoundingRect(b).top() / bodyHeight()) + 1;
                ++i;
            }
        }
    }

    // setBlock() replaces the formats along with the text, so they are passed again and the lines
    // keep their look.
    void fillContents()
    {
        for (int i = 0; i < entries_.size(); ++i)
            setBlock(entries_.at(i), entryText(i), entryChars(i), entryFormat(i));
    }

    // Owned by main(), which must keep it alive as long as this object: the layout measures with
    // it.
    QPdfWriter &pdf_;
    QString chapterDir_;
    QString pictureDir_;
    QString version_;
    QTextDocument doc_;
    QList<Picture> pictures_;
    QList<Heading> headings_;
    // The contents lines, where entry i belongs to headings_[i].
    QList<QTextBlock> entries_;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Counted only after the application object exists, because Qt takes its own options, such as
    // -platform, out of argc and argv.
    if (argc != 5) {
        std::fprintf(stderr, "usage: mkmanual CHAPTERS PICTURES OUTPUT.pdf VERSION\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[3]);
    const QString part = out + QStringLiteral(".part");
    {
        // The writer lives in a block of its own so that it is destroyed, and the PDF complete and
        // closed, before the file is renamed below.
        QPdfWriter pdf(part);
        pdf.setTitle(QStringLiteral("Cindral manual"));
        pdf.setCreator(QStringLiteral("Cindral"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        // Must be set before Manual is made, and must equal kDpi, on which mmToPx() and toFormat()
        // calculate.
        pdf.setResolution(int(kDpi));
        Manual manual(pdf, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                      QString::fromLocal8Bit(argv[4]));
        manual.build();
        manual.print();
    }
    // QFile::rename() does not replace an existing file, so an old manual has to go first.
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        std::fprintf(stderr, "mkmanual: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
