#include "liveui/frmnotepad.h"

#include "core/dbfile.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/programfolder.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QToolBar>

namespace {

const QString kWindowName = QStringLiteral("frmNotePad");
const QString kCrLf = QStringLiteral("\r\n");

// Whether a font draws every character as wide as any other, as the
// machine resolves it (fontconfig may put another font in place of the one
// asked for, and say it is of fixed pitch when it is not).
bool drawsFixedPitch(const QFont &font)
{
    const QFontMetrics m(font);
    return m.horizontalAdvance(QStringLiteral("iiiiiiiiii"))
           == m.horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
}

// The diagnostic's columns line up only in a font of fixed pitch: "Courier
// New", or the first of the machine's fixed fonts that draws as one.
QFont fixedPitchFont()
{
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    QFont generic(QStringLiteral("monospace"));
    generic.setStyleHint(QFont::TypeWriter);
    generic.setFixedPitch(true);
    const QFont candidates[] = {courier, QFontDatabase::systemFont(QFontDatabase::FixedFont),
                                generic, QFont(QStringLiteral("DejaVu Sans Mono"))};
    for (const QFont &f : candidates)
        if (drawsFixedPitch(f))
            return f;
    return courier;
}

} // namespace

frmNotePad::frmNotePad(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Diagnostic"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 360);

    Toolbar1_ = named(new QToolBar(this), "Toolbar1");
    Toolbar1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char *key, *caption, *tip;
    } buttons[] = {
        {"btSaveAs", "Save As", "Save file as "},
        {"btCopy", "Copy", "Copy to clipboard"},
        {"btClose", "Close", nullptr},
    };
    for (const auto &b : buttons) {
        QAction *a = Toolbar1_->addAction(QString::fromLatin1(b.caption));
        a->setObjectName(QString::fromLatin1(b.key));
        if (b.tip)
            a->setToolTip(QString::fromLatin1(b.tip));
        const QString key = a->objectName();
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    txtNote_ = named(new QPlainTextEdit(this), "txtNote");
    txtNote_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtNote_->setFont(fixedPitchFont());

    Windows::track(this);

    // Form_Load: the text box under the toolbar, the window in front of the
    // program's windows, its texts translated.
    Toolbar1_->setGeometry(0, 0, width(), Toolbar1_->sizeHint().height());
    Form_Resize();
    SetTopMost(this);
    CloseWithKeys(this);
    TranslateForm(this);
}

frmNotePad::~frmNotePad() = default;

frmNotePad *frmNotePad::instance(QWidget *opener)
{
    if (auto *loaded = qobject_cast<frmNotePad *>(Windows::loaded(kWindowName)))
        return loaded; // where the user left it
    auto *pad = new frmNotePad;
    KeepInFrontOf(pad, opener);
    CentreOver(pad, opener);
    return pad;
}

void frmNotePad::translate() {}

QString frmNotePad::noteText() const
{
    return txtNote_->toPlainText().replace(QLatin1Char('\n'), kCrLf);
}

void frmNotePad::setNoteText(const QString &text)
{
    QString lines = text;
    lines.replace(kCrLf, QStringLiteral("\n"));
    txtNote_->setPlainText(lines);
}

void frmNotePad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmNotePad::Form_Resize()
{
    const int bar = Toolbar1_->sizeHint().height();
    Toolbar1_->setGeometry(0, 0, width(), bar);
    txtNote_->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

void frmNotePad::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("btSaveAs"))
        btSaveAs_Click();
    else if (key == QLatin1String("btCopy"))
        btCopy_Click();
    else if (key == QLatin1String("btClose"))
        close();
}

void frmNotePad::btSaveAs_Click()
{
    platform::FileRequest dialog;
    SetCdial(dialog, AddBackslash(platform::programFolder()), QString(), QStringLiteral("*.txt"));
    const QString fileName = ChooseFileToWrite(dialog);
    if (fileName.isEmpty())
        return; // cancelled or refused: nothing written
    WriteTextFile(fileName, {noteText()});
    if (gErr.Number != 0)
        sendErrorMessagge(QString()); // shows nothing for a declined overwrite
}

void frmNotePad::btCopy_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(noteText());
}

void frmNotePad::SetCdial(platform::FileRequest &dialog, const QString &initialFolder,
                          const QString &fileName, const QString &extension)
{
    PrepareFileDialog(dialog, initialFolder, fileName,
                      {{extension, QStringLiteral("File (") + extension + QLatin1Char(')')}},
                      T(QStringLiteral("ChooseFileName"), QStringLiteral("Choose a file name")));
}

bool frmNotePad::WriteTextFile(const QString &fileName, const QStringList &lines)
{
    // The text is written in UTF-8 and the old file replaced only once the
    // new one is complete (a failed write leaves it as it was).
    if (WriteFileByRow(fileName, lines, false))
        return true;
    gErr.Procedure = QStringLiteral("Private Function WriteTextFile");
    return false;
}
