// The manual the build made (build/app/Cindral_manual_eng.pdf), read back
// with pdfinfo and pdftotext (Debian's poppler-utils).
#include "tests/support/test_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString manualPath()
{
    return builtAppDir() + QStringLiteral("/Cindral_manual_eng.pdf");
}

// The output of a poppler tool; a failure to run it fails the test.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (is poppler-utils installed?): "
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The "# " and "## " headings of the chapter sources.
QStringList sourceHeadings(int level)
{
    const QString mark = QString(level, QLatin1Char('#')) + QLatin1Char(' ');
    QStringList headings;
    const QDir dir(QStringLiteral(CINDRAL_MANUAL_SOURCES));
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        if (name == QLatin1String("README.md"))
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(mark))
                headings << line.mid(mark.size()).trimmed();
    }
    return headings;
}

TEST(Manual, IsSeveralA4Pages)
{
    ASSERT_TRUE(QFile::exists(manualPath()));
    const QString info = run(QStringLiteral("pdfinfo"), {manualPath()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 10);
}

TEST(Manual, HoldsEveryChapterInItsContentsAndEveryPicture)
{
    const QStringList chapters = sourceHeadings(1);
    ASSERT_GE(chapters.size(), 8); // one chapter for every window and more
    // Compatibility forms undone: the layout sets "fi" and "fl" as ligatures.
    const QString text = run(QStringLiteral("pdftotext"), {manualPath(), QStringLiteral("-")})
                             .normalized(QString::NormalizationForm_KC);
    ASSERT_FALSE(text.isEmpty());
    const qsizetype contents = text.indexOf(QStringLiteral("Contents"));
    ASSERT_GE(contents, 0);
    for (const QString &chapter : chapters) {
        SCOPED_TRACE(chapter.toStdString());
        // In the contents, and again as the chapter's own heading.
        const qsizetype listed = text.indexOf(chapter, contents);
        ASSERT_GE(listed, 0);
        EXPECT_GE(text.indexOf(chapter, listed + chapter.size()), 0);
    }
    for (const QString &section : sourceHeadings(2))
        EXPECT_TRUE(text.contains(section)) << section.toStdString();
    // A picture that was not found is a bracketed note in the text.
    EXPECT_FALSE(text.contains(QStringLiteral("[picture "))) << "a picture is missing";
}

TEST(Manual, BodyTextIsTenToElevenPoints)
{
    // Word boxes of DejaVu Sans are 1.164 em tall: 10 pt gives 11.6, 11 pt
    // 12.8. The most common height is the body's.
    const QString xml = run(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), manualPath(), QStringLiteral("-")});
    QXmlStreamReader r(xml);
    QList<double> heights;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("word")) {
            const auto a = r.attributes();
            heights << std::round((a.value(QStringLiteral("yMax")).toDouble()
                                   - a.value(QStringLiteral("yMin")).toDouble())
                                  * 10)
                           / 10;
        }
    }
    ASSERT_GT(heights.size(), 1000);
    std::sort(heights.begin(), heights.end());
    double mostCommon = 0;
    int best = 0;
    for (qsizetype i = 0; i < heights.size();) {
        qsizetype j = i;
        while (j < heights.size() && heights[j] == heights[i])
            ++j;
        if (j - i > best) {
            best = int(j - i);
            mostCommon = heights[i];
        }
        i = j;
    }
    EXPECT_GE(mostCommon, 11.6);
    EXPECT_LE(mostCommon, 12.8);
}

} // namespace
