/*
 * Keeps one QChartView for the life of the window and redraws its chart on request. The
 * constructor builds the plot, the status bar and the Close button; DoRefreshGraph then loads the
 * look, turns the sheet into feed_, draws it and puts the notes under the chart. The outcome, good
 * or bad, goes to the global gErr and not to the caller.
 */
#include "reports/frmgraphioc.h"

#include "core/translate.h"
#include "platform/error.h"
#include "reports/chartbuilder.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The smallest size of the window: 10665 by 7095 twips.
constexpr int kMinWidth = 711;
// At 15 twips to the pixel (96 dpi): 10665 / 15 = 711 and 7095 / 15 = 473.
constexpr int kMinHeight = 473;

} // namespace

frmGraphIoC::frmGraphIoC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGraphIoC"));
    setWindowTitle(QStringLiteral("Chart"));
    setMinimumSize(kMinWidth, kMinHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *container = named(new QWidget, "CElastic");
    auto *inner = new QVBoxLayout(container);
    inner->setContentsMargins(4, 4, 4, 4);
    plot_ = named(new QChartView(new QChart), "Plot");
    plot_->setRenderHint(QPainter::Antialiasing);
    inner->addWidget(plot_);
    layout->addWidget(container, 1);
    // The status bar and its text stay unnamed: their texts are set at run
    // time.
    auto *bar = new QStatusBar;
    bar->setSizeGripEnabled(false);
    status_ = new QLabel;
    status_->setWordWrap(true);
    bar->addWidget(status_, 1);
    // Closes the window as its frame's close button and Ctrl+F4 do.
    cmdClose_ = named(new QPushButton(QStringLiteral("&Close")), "cmdClose");
    bar->addPermanentWidget(cmdClose_);
    // In an MDI area the parent is the QMdiSubWindow, and the frame itself must close; elsewhere
    // the cast gives null and the widget closes itself.
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (frame)
            frame->close();
        else
            close();
    });
    layout->addWidget(bar);

    Windows::track(this);
    TranslateForm(this);
}

frmGraphIoC::~frmGraphIoC() = default;

void frmGraphIoC::translate() {}

QChart *frmGraphIoC::chart() const
{
    return plot_->chart();
}

QString frmGraphIoC::statusText() const
{
    return status_->text();
}

void frmGraphIoC::DoRefreshGraph(const MeasuresSheet &sheet, const QList<int> &markedColumns,
                                 bool timeScale, const ParamTable &params)
{
    static const QString procedure = QStringLiteral("Private Function DoRefreshGraph");
    try {
        const MeasuresChartLook look = LoadMeasuresChartLook();
        feed_ = BuildChartFeed(sheet, markedColumns, timeScale, params);
        DrawMeasuresChart(*chart(), feed_, look.settings);
        QStringList notes;
        if (!look.note.isEmpty())
            notes << look.note;
        notes << feed_.notes;
        status_->setText(notes.join(QLatin1Char('\n')));
        // A failed read comes back inside the feed, not as an exception, so by now the feed is
        // drawn and its notes are shown.
        if (feed_.failed()) {
            gErr = feed_.failure;
        } else {
            // A fresh record clears the error of an earlier refresh.
            gErr = ErrRecord();
            gErr.Procedure = procedure;
        }
    } catch (const platform::Error &) {
        // The steps after the throw are skipped, so the status bar can still hold the notes of the
        // refresh before.
        gErr = GetErrorInfo(std::current_exception(), procedure);
    }
}
