#pragma once

#include "analyser/decoded.h"
#include "core/database.h"
#include "tests/support/analyser_contents.h"
#include "tests/support/db_helpers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "platform/dialogs.h"
#include "transfer/download.h"
#include "transfer/import.h"
#include "transfer/lastcsv.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cstring>

// A program folder with a fresh Gas.mdb open as gDB, scripted dialogs, and
// the storage phase of a download run on what a builder's images decode to.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDB.open(folder.copyFromApp(QStringLiteral("Gas.mdb")));
        lastTask.clear();
    }
    void TearDown() override { gDB.close(); }

    // What a download reads from an analyser holding the builder's images.
    static AnalyserMemory memoryOf(const QByteArray &tagImage, const QByteArray &measureImage,
                                   const AnalyserSettings &settings = {})
    {
        AnalyserMemory memory;
        memory.tagImage = tagImage;
        memory.measureImage = measureImage;
        memory.measureBytesRead = measureImage.size();
        memory.settings = settings;
        return memory;
    }
    static AnalyserMemory memoryOf(const AnalyserImageBuilder &b,
                                   const AnalyserSettings &settings = {})
    {
        return memoryOf(b.tagImage(), b.measuresAsRead(), settings);
    }
    static DownloadedAnalyses decoded(const AnalyserImageBuilder &b,
                                      const AnalyserSettings &settings = {})
    {
        return decodeDownload(*findKelvraModel(b.typeCode()), memoryOf(b, settings));
    }

    // Stores every tag of the images as a download does, in one transaction
    // committed when the import succeeds (a tag of a boiler bound to the
    // other family told in a box, as the transfer tells it); returns the
    // lines of the tags refused for a broken chain. After a failure
    // lastTask names the step.
    QStringList download(const AnalyserImageBuilder &b, const AnalyserSettings &settings = {})
    {
        return store(decoded(b, settings));
    }
    // The same for images written byte by byte.
    QStringList downloadImages(quint8 typeCode, const QByteArray &tagImage,
                               const QByteArray &measureImage,
                               const AnalyserSettings &settings = {})
    {
        return store(decodeDownload(*findKelvraModel(typeCode),
                                    memoryOf(tagImage, measureImage, settings)));
    }
    QStringList store(const DownloadedAnalyses &analyses)
    {
        ImportProgress hooks;
        hooks.refused = [](const QString &plant) {
            platform::showMessage(FamilyRefusalText(plant), platform::Icon::Exclamation,
                                  platform::Buttons::Ok);
        };
        lastTask.clear();
        QStringList lines;
        for (const RefusedChain &refused :
             StoreDownload(analyses, gDB, LastCsvFile::defaultPath(), hooks, &lastTask)
                 .refusedChains)
            lines << RefusedChainText(refused);
        return lines;
    }

    // The lines of LastFile.csv, each checked to end with CR LF.
    static QStringList lastFileLines()
    {
        QFile f(LastCsvFile::defaultPath());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last CR LF
        for (const QString &l : lines)
            EXPECT_FALSE(l.contains(QLatin1Char('\n'))) << "a line ended by a bare LF";
        return lines;
    }

    // Compares columns of a row; an invalid QVariant stands for Null.
    static void expectColumns(const QVariantMap &row,
                              std::initializer_list<std::pair<const char *, QVariant>> expected)
    {
        ASSERT_FALSE(row.isEmpty()) << "no such row";
        for (const auto &[column, value] : expected) {
            SCOPED_TRACE(column);
            ASSERT_TRUE(row.contains(QLatin1String(column))) << "no such column";
            const QVariant got = row.value(QLatin1String(column));
            if (!value.isValid())
                EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            else if (value.typeId() == QMetaType::QString)
                EXPECT_EQ(got.toString(), value.toString());
            else
                EXPECT_EQ(got.toDouble(), value.toDouble());
        }
    }

    static quint32 bitsOf(const QVariant &stored)
    {
        const float f = float(stored.toDouble());
        quint32 b;
        std::memcpy(&b, &f, 4);
        return b;
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    QString lastTask;
};
