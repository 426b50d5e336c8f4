#pragma once

#include "core/app.h"
#include "core/database.h"
#include "core/instrument.h"
#include "core/linksettings.h"
#include "core/notices.h"
#include "core/params.h"
#include "platform/error.h"
#include "tests/support/analyser_contents.h"
#include "tests/support/db_helpers.h"
#include "tests/support/event_wait.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/simimages.h"
#include "transfer/frmadvance.h"
#include "transfer/globals.h"
#include "transfer/transferoperation.h"
#include "transfer/transfers.h"
#include "ui/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

// A window that shows analyses (the selector, the measures window): records
// when it reads them again after a transfer stored some, as the real one
// does (the measures window only while it is shown).
class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    RecordingWindow(const QString &name, QStringList *calls) : calls_(calls)
    {
        setObjectName(name);
        notices().analysesChanged.subscribe(this, [this] {
            if (objectName() != QLatin1String("frmMeasures") || isVisible())
                resync();
        });
    }
    void resync()
    {
        *calls_ << objectName() + QStringLiteral(".resync");
        if (failResync)
            throw platform::Error(94, QStringLiteral("Invalid use of Null"), QStringLiteral("Cindral"));
    }
    bool failResync = false;

private:
    QStringList *calls_;
};

// A program folder with Gas.mdb open, the parameter files, scripted
// dialogs, and a simulated analyser on a pseudo-terminal that COM 5 of the
// port table reaches. The link is plain (no infrared adapter, as the "debug"
// choice allows) at 115200 Bd without wire timing. The transfer window is
// registered as the program registers it, with a port pause that only
// records; the browser and the measures window are recording stand-ins,
// the measures window shown.
class OverTheLink : public ::testing::Test {
protected:
    static constexpr int kCom = 5;

    void SetUp() override
    {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        for (const char *f : {"Gas.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini"})
            folder.copyFromApp(QString::fromLatin1(f));
        QString error;
        ASSERT_TRUE(analyser.start(&error)) << error.toStdString();
        mapPort(analyser.portPath());
        ForgetLinkSettings();
        CurrentLinkSettings().infrared = false;
        gDB.open(folder.file(QStringLiteral("Gas.mdb")));
        gInstrument.reset();
        gLastTask.clear();
        gTrhAux = 0;

        Windows::registerWindow(QStringLiteral("frmadvance"), WindowKind::TopLevel, [this] {
            auto *w = new frmadvance;
            w->setPortPause([this](qint64 ms) {
                pauses << ms;
                if (onPause)
                    onPause(int(pauses.size()));
            });
            return w;
        });
        for (const char *name : {"frmAnalysisSel", "frmMeasures"}) {
            const QString n = QString::fromLatin1(name);
            Windows::registerWindow(n, WindowKind::TopLevel,
                                    [this, n] { return new RecordingWindow(n, &calls); });
            Windows::load(n);
        }
        Windows::loaded(QStringLiteral("frmMeasures"))->show();
    }

    void TearDown() override
    {
        TransferOperation::abortAll();
        finish();
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        gDB.close();
        gInstrument.reset();
        ForgetLinkSettings();
        ResetParameterFiles();
        setEndProgramHandler(nullptr);
    }

    // COM 5 of the port table reaches this device; the options name COM 5.
    void mapPort(const QString &device)
    {
        folder.write(QStringLiteral("Config.ini"),
                     QStringLiteral("[Ports]\n%1=%2\n[Serial]\nSerialport=%1\nBaudrate=115200\nAddr=0\n")
                         .arg(kCom)
                         .arg(device)
                         .toUtf8());
    }

    void store(const AnalyserImageBuilder &images) { sim::loadImages(analyser, images); }
    // The analyser holds one analysis of boiler B of plant P, of one
    // measure taken at `when`.
    void storeOneAnalysis(const QDateTime &when)
    {
        AnalyserImageBuilder b(11);
        b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(when)});
        store(b);
    }

    // What each of the three transfers that write has to work on: fuel 0,
    // boiler B of plant P selected for the next visits, and the analyser
    // holding one analysis of a boiler B of plant Q, measured at `when`.
    void stockEveryTransfer(const QDateTime &when)
    {
        gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (0, 'Old')"));
        gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P')"));
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                                "\"Select for download\") VALUES ('P', 'B', 0, 1)"));
        AnalyserImageBuilder b(11);
        b.addTag(tagFor(QStringLiteral("Q"), QStringLiteral("B")), {measureAt(when)});
        store(b);
    }

    // The browser's download button: the transfer window's operation with
    // the main frame as the caller, until it has ended.
    void download()
    {
        DownloadAnalyses(&frame);
        finish();
    }
    // Waits until every transfer has ended and given the port back, and the
    // transfer window's details pane has stopped opening or closing.
    void finish() const
    {
        ASSERT_TRUE(runEventsUntil(
            [this] {
                return !TransferOperation::anyRunning() && !(window() && window()->isAnimating());
            },
            30000))
            << "a transfer did not end";
    }

    frmadvance *window() const
    {
        return qobject_cast<frmadvance *>(Windows::loaded(QStringLiteral("frmadvance")));
    }
    QString status() const { return window()->findChild<QLabel *>(QStringLiteral("lblinfo"))->text(); }
    QPushButton *button() const
    {
        return window()->findChild<QPushButton *>(QStringLiteral("cmdabort"));
    }
    int bar() const
    {
        return window()->findChild<QProgressBar *>(QStringLiteral("barprogress"))->value();
    }

    QString lastFile() const
    {
        QFile f(folder.file(QStringLiteral("LastFile.csv")));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("(no file)");
        return QString::fromUtf8(f.readAll());
    }
    QByteArray gasBytes() const
    {
        QFile f(folder.file(QStringLiteral("Gas.mdb")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Requests of one command the analyser received, in order.
    QList<sim::Request> requestsOf(quint16 command) const
    {
        QList<sim::Request> out;
        for (const sim::Request &r : analyser.requests())
            if (r.command() == command)
                out << r;
        return out;
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    sim::Analyser analyser{10, 0};
    QWidget frame; // the main frame, the caller of the transfers
    QStringList calls;
    QList<qint64> pauses;
    std::function<void(int pause)> onPause;
};
