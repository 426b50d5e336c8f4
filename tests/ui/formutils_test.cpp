/*
 * Checks the helpers that windows share for translation, message boxes, number entry and placing
 * inside the main frame. Tests on the WithManager fixture call install() first, which builds a
 * small language database and puts its manager in gLM; texts are then looked up by keys made from
 * object names. Tests without a manager install a null one and expect the default texts. gLM and
 * the default locale are shared by the whole process, so each change to them sits in a scoped
 * object.
 */
#include "core/errors.h"
#include "core/language.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/error.h"
#include "tests/support/key_audit.h"
#include "tests/support/language_db.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/formutils.h"
#include "ui/numberfield.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// key, English, Italian, French
const QList<QVariantList> kRows = {
    {"frmOne", "One", "Uno", "Un"},
    {"frmOne!lblText", "Text", "Testo", "Texte"},
    {"frmTwo!lblText", "Text", "Testo due", "Texte deux"},
    {"frmBare!lblText", "Text", "Testo nudo", "Texte nu"},
    {"frmChild!lblText", "Text", "Testo figlio", "Texte enfant"},
    {"Areyousure", "Are you sure ?", "Sei sicuro ?", "Êtes-vous sûr ?"},
    {"request", "Request", "Richiesta", "Demande"},
};

// A window of the program: the walk translates its label, its translate()
// notes what the label said by then.
class frmWindow : public QWidget {
    Q_OBJECT
public:
    // The name is the first half of the key: "frmOne" and the label's "lblText" give
    // "frmOne!lblText". The label starts in English, so a changed text shows that the walk reached
    // it.
    explicit frmWindow(const char *name, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(name));
        label = new QLabel(QStringLiteral("Text"), this);
        label->setObjectName(QStringLiteral("lblText"));
    }
    Q_INVOKABLE void translate() { seen << label->text(); }
    QLabel *label;
    QStringList seen;
};

// A window without translate().
class frmPlain : public QWidget {
    Q_OBJECT
public:
    explicit frmPlain(const char *name)
    {
        setObjectName(QString::fromLatin1(name));
        label = new QLabel(QStringLiteral("Text"), this);
        label->setObjectName(QStringLiteral("lblText"));
    }
    QLabel *label;
};

class WithManager : public ::testing::Test {
protected:
    // A manager over a small database, in the given language, as gLM.
    void install(int language)
    {
        // The index picks a column after Key: 0 is English, 1 Italiano, 2 Français. The nested
        // call makes sure the database is written before the manager is created on it.
        std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
        auto lm = factory->CreateLanguageManager(writeLanguageDb(
            folder.file("Language.mdb"), {"Key", "English", "Italiano", "Français"}, kRows));
        lm->setLanguageIndex(language);
        scoped = std::make_unique<ScopedLanguageManager>(std::move(lm));
    }

    // Members are destroyed in reverse order, so the manager in scoped goes while the folder with
    // its database still exists.
    TestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<ScopedLanguageManager> scoped;
};

class ScopedLocale {
public:
    // old_ is initialised before the constructor body runs, so it holds the default locale from
    // before the change.
    explicit ScopedLocale(const QLocale &locale) : old_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

} // namespace

TEST_F(WithManager, TranslateFormWalksTheWindowThenCallsItsTranslate)
{
    install(1);
    frmWindow window("frmOne");
    window.setWindowTitle("One");
    TranslateForm(&window);
    EXPECT_EQ(window.windowTitle(), "Uno");
    EXPECT_EQ(window.label->text(), "Testo");
    // The entry says Testo, not Text: translate() ran once, and after the label was done.
    EXPECT_EQ(window.seen, QStringList{"Testo"});
}

TEST_F(WithManager, TranslateFormOfAWindowWithoutTranslateRaisesAfterTheWalk)
{
    install(1);
    frmPlain window("frmBare");
    // Error 438 reports the missing translate(). It comes after the walk, so the label checked
    // below is Italian although the call threw.
    try {
        TranslateForm(&window);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_EQ(window.label->text(), "Testo nudo");
}

TEST(TranslateForm, DoesNothingWithoutALanguageManager)
{
    ScopedLanguageManager none(nullptr);
    frmWindow window("frmOne");
    frmPlain plain("frmBare");
    EXPECT_NO_THROW(TranslateForm(&window));
    EXPECT_NO_THROW(TranslateForm(&plain));
    EXPECT_TRUE(window.seen.isEmpty());
    EXPECT_EQ(window.label->text(), "Text");
    EXPECT_NO_THROW(TranslateAllForms());
}

TEST_F(WithManager, TranslateAllFormsTranslatesEveryLoadedWindow)
{
    install(2);
    QMainWindow frame;
    frame.setObjectName("frmFrame");
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    // A child of the MDI area is no top-level window, so it checks that LoadedForms() also looks
    // inside the frame.
    auto *child = new frmWindow("frmChild");
    area->addSubWindow(child);
    frmWindow one("frmOne");
    frmWindow two("frmTwo");
    frmPlain bare("frmBare");
    // Same class as one and two, so it is the object name that keeps it out of the list.
    frmWindow other("notAWindowOfTheProgram");

    const QList<QWidget *> loaded = LoadedForms();
    for (QWidget *w : {static_cast<QWidget *>(&frame), static_cast<QWidget *>(child),
                       static_cast<QWidget *>(&one), static_cast<QWidget *>(&two),
                       static_cast<QWidget *>(&bare)})
        EXPECT_TRUE(loaded.contains(w)) << w->objectName().toStdString();
    EXPECT_FALSE(loaded.contains(&other));

    // bare would raise 438 from TranslateForm(); here that must neither escape nor keep the other
    // windows from their turn.
    EXPECT_NO_THROW(TranslateAllForms());
    EXPECT_EQ(one.seen, QStringList{"Texte"});
    EXPECT_EQ(two.seen, QStringList{"Texte deux"});
    EXPECT_EQ(child->seen, QStringList{"Texte enfant"});
    EXPECT_EQ(bare.label->text(), "Texte nu");
    EXPECT_TRUE(other.seen.isEmpty());
    EXPECT_EQ(other.label->text(), "Text");
}

TEST_F(WithManager, MessageRoutinesSpeakTheLanguageOfTheManager)
{
    install(1);
    dialogs.expectMessage(platform::Answer::No);
    // The scripted No makes AskConfirm() return false. The routine adds a full stop and a blank
    // line to its text, then the translation of Areyousure; the title comes from the key request.
    EXPECT_FALSE(AskConfirm("Cancellare", "NO"));
    EXPECT_EQ(dialogs.messages().at(0).text, "Cancellare.\r\n\r\nSei sicuro ?");
    EXPECT_EQ(dialogs.messages().at(0).title, "Richiesta");
}

TEST(Translate, WithoutALanguageManagerGivesTheDefaultFilled)
{
    ScopedLanguageManager none(nullptr);
    EXPECT_EQ(T("fileparamnotfound", "File %1% missing or invalid", {"Meas.ini"}),
              "File Meas.ini missing or invalid");
    EXPECT_EQ(TRuntimeText("100%% sure"), "100% sure");
}

TEST_F(WithManager, RuntimeTextsAreNeverCollectedAsKeys)
{
    install(0);
    const QString path = folder.file("Language.mdb");
    // With this flag on, T() adds a row for a key it does not find. TRuntimeText() must add none
    // and leave the flag on.
    gLM->setMakeDB(true);
    EXPECT_EQ(TRuntimeText("no such table: tabX"), "no such table: tabX");
    EXPECT_TRUE(gLM->MakeDB());
    EXPECT_EQ(readLanguageRows(path).size(), kRows.size());
    // A key of the program is collected.
    EXPECT_EQ(T("madeUpKey", "Made up"), "Made up");
    EXPECT_EQ(readLanguageRows(path).size(), kRows.size() + 1);
}

// The storage of a transfer words its errors on threads of its own while
// the window thread looks keys up: key collecting stays on throughout, and
// after them.
TEST_F(WithManager, RuntimeTextsOfOtherThreadsLeaveKeyCollectingAsItIs)
{
    install(0);
    gLM->setMakeDB(true);
    // Both are used by several threads without a lock, hence atomic. The lambdas hold them by
    // reference, so the threads must be joined before the test returns.
    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                TRuntimeText("no such table: tabX");
                ++lookups;
            }
        });
    // Samples the flag until the two workers have made 20000 lookups between them. A lookup that
    // switched collecting off for a moment could be caught here, but not by the single check at
    // the end.
    int seenOff = 0;
    while (lookups < 20000)
        seenOff += gLM->MakeDB() ? 0 : 1;
    stop = true;
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(seenOff, 0);
    EXPECT_TRUE(gLM->MakeDB());
}

TEST(NumberFields, TakeTheSeparatorsOfTheUserLocale)
{
    ScopedLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(GetDecimalSeparator(), ",");
    EXPECT_EQ(GetThousandSeparator(), ".");
    EXPECT_EQ(LocaleDecimalSeparator(), ",");

    QWidget window;
    auto *field = new NumberField(&window);
    field->setDecimals(2);
    field->setValue(1234.5);
    // A new field starts with comma for thousands and point for decimals even under the Italian
    // locale, until SetNumberSeparators() changes it.
    EXPECT_EQ(field->text(), "1,234.50");
    auto *empty = new NumberField(&window);
    auto *spin = new QDoubleSpinBox(&window);
    spin->setLocale(QLocale::c());
    spin->setValue(2.5);

    SetNumberSeparators(&window);
    // Only the writing changes: the value stays 1234.5, and the field without a value does not
    // turn into 0.
    EXPECT_EQ(field->text(), "1.234,50");
    EXPECT_DOUBLE_EQ(field->value(), 1234.5);
    EXPECT_TRUE(empty->isEmptyValue());
    EXPECT_EQ(spin->text(), "2,50");

    field->setText("98.765,4");
    EXPECT_DOUBLE_EQ(field->value(), 98765.4);
}

// A typed text is read in the field's separators: the thousands separator
// only between groups of three digits, nowhere in a field that takes none;
// a text that is no number reads as none, never as some other number.
TEST(NumberFields, ReadTypedTextsOnlyAsTheirLocaleWritesNumbers)
{
    struct Case {
        const char *decimal, *thousands;
        bool grouping;
        const char *typed;
        bool number;
        double value;
    };
    const Case cases[] = {
        {".", ",", true, "3.5", true, 3.5},
        {".", ",", true, "3,5", false, 0},     // no group of three: not 35
        {".", ",", true, "1,000", true, 1000},
        {".", ",", true, "1,234,567.25", true, 1234567.25},
        {".", ",", true, "12,34,567", false, 0},
        {".", ",", true, "-1", true, -1},
        {".", ",", true, "abc", false, 0},
        {".", ",", true, "3.5.1", false, 0},
        {".", ",", true, "", false, 0},
        {".", ",", false, "1,000", false, 0},  // ambiguous where nothing groups
        {",", ".", true, "3,5", true, 3.5},
        {",", ".", true, "3.5", false, 0},
        {",", ".", true, "98.765,4", true, 98765.4},
        {",", ".", false, "1,000", true, 1},
        {",", ".", false, "1.000", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " with " + c.decimal + (c.grouping ? " grouped" : ""));
        NumberField field;
        // Keeps the two separators distinct while they change. A new field has a point for
        // decimals, so setting the point for thousands first would leave both the same for a
        // moment.
        field.setSepDecimal(QStringLiteral(" "));
        field.setSepThousand(QString::fromLatin1(c.thousands));
        field.setSepDecimal(QString::fromLatin1(c.decimal));
        field.setGroupingAllowed(c.grouping);
        field.setText(QString::fromLatin1(c.typed));
        // Starts as true, so a text that is no number has to clear it.
        bool ok = true;
        EXPECT_DOUBLE_EQ(field.value(&ok), c.value);
        EXPECT_EQ(ok, c.number);
    }
}

struct DotCase {
    const char *in;
    const char *out;
};

TEST(NumberFields, ToDotDecimalTurnsTheFirstLocaleSeparatorIntoAPoint)
{
    ScopedLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
    // Replacement stops after the first comma: 1,2,3 gives 1.2,3. A text without a comma, such as
    // 7.5, passes unchanged.
    for (const DotCase &c : {DotCase{"12,5", "12.5"}, DotCase{"1,2,3", "1.2,3"}, DotCase{"7", "7"},
                             DotCase{"7.5", "7.5"}, DotCase{"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ToDotDecimal(c.in).toStdString(), c.out);
    }
}

struct ClampCase {
    // Becomes the last part of the test's name, where gtest accepts letters, digits and
    // underscores.
    const char *name;
    const char *text; // "" for an empty field
    double expected;
    bool staysEmpty;
};

class Clamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(Clamp, KeepsTheValueWithinItsLimits)
{
    NumberField field;
    // With limits 5 and 100, 250 is cut to 100, while -11 and 0 are raised to 5. An empty field
    // stays empty instead of taking the minimum, so its value is not compared.
    field.setRange(5, 100);
    field.setText(GetParam().text);
    ClampNumberInput(&field);
    EXPECT_EQ(field.isEmptyValue(), GetParam().staysEmpty);
    if (!GetParam().staysEmpty) {
        EXPECT_DOUBLE_EQ(field.value(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Clamp,
                         ::testing::Values(ClampCase{"within", "50", 50, false},
                                           ClampCase{"aboveMaximum", "250", 100, false},
                                           ClampCase{"belowMinimum", "-11", 5, false},
                                           ClampCase{"zeroBelowMinimum", "0", 5, false},
                                           ClampCase{"emptyStaysEmpty", "", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FitToMdiClient, CoversTheInnerAreaOfTheFrame)
{
    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(800, 600);
    auto *child = new QWidget;
    QMdiSubWindow *sub = area->addSubWindow(child);
    // Starts small and off the corner, so the final geometry has to come from the call. The helper
    // receives child and must find the subwindow around it.
    sub->setGeometry(50, 40, 100, 80);
    frame.show();
    FitToMdiClient(child);
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), area->viewport()->size()));
    EXPECT_GT(sub->width(), 100);
}

#include "formutils_test.moc"
