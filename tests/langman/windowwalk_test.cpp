/*
 * Checks the walk that translates a whole window. The walk builds keys from object names,
 * properties and positions, looks them up in a database made for the test, and sets the texts it
 * finds. One large window covers the kinds of control; further small classes have their own
 * Translate method, found by name at run time, which the walk calls with the manager. The
 * remaining tests cover what happens around the walk: collecting keys, prefixes, child windows,
 * and exceptions thrown on the way.
 */
#include "langman/languagemanager.h"
#include "tests/support/language_db.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

const QStringList kColumns = {"Key", "English", "Italiano", "Français"};

// key, English, Italian, French
const QList<QVariantList> kRows = {
    {"frmTest", "Test window", "Finestra di prova", "Fenêtre d'essai"},
    {"frmTest!lblTitle", "Title", "Titolo", "Titre"},
    {"frmTest!lblTitle.ToolTipText", "Title tip", "Suggerimento titolo", "Info titre"},
    {"frmTest!fraconf(2)", "Settings", "Impostazioni", "Paramètres"},
    {"frmTest!fraconf", "Wrong: no index", "Sbagliato", "Faux"},
    {"frmTest!cboUnits.List(0)", "Metres", "Metri", "Mètres"},
    {"frmTest!cboUnits.List(1)", "Feet", "Piedi", "Pieds"},
    {"frmTest!lstport.List(2)", "COM3", "Porta 3", "Port 3"},
    {"frmTest!tabMain:0", "General", "Generale", "Général"},
    {"frmTest!tabMain:1", "Serial", "Seriale", "Série"},
    {"frmTest!tbsView:1", "Table", "Tabella", "Tableau"},
    {"frmTest!tbsView:1.ToolTipText", "Show table", "Mostra tabella", "Afficher le tableau"},
    {"frmTest!tbsView:2", "Chart", "Grafico", "Graphique"},
    {"frmTest!lvwFiles:1", "Name", "Nome", "Nom"},
    {"frmTest!lvwFiles:2", "Size", "Dimensione", "Taille"},
    {"cmdOK", "OK", "Conferma", "Valider"},
    {"frmTest!lblNumber", "Wrong: a number field has no caption", "Sbagliato", "Faux"},
    {"frmTest!lblNumber.ToolTipText", "Number tip", "Suggerimento numero", "Info nombre"},
    {"frmTest!lblExcluded", "Wrong: excluded", "Sbagliato", "Faux"},
    {"frmTest!lblExcluded.ToolTipText", "Wrong: excluded", "Sbagliato", "Faux"},
    {"frmTest!mnuFile", "&File", "&File it", "&Fichier"},
    {"frmTest!mnuFileOpen", "&Open...", "&Apri...", "&Ouvrir..."},
    {"frmTest!mnuFileExit", "E&xit", "E&sci", "&Quitter"},
    {"frmTest!tbrMain:1", "New", "Nuovo", "Nouveau"},
    {"frmTest!tbrMain:3", "Save", "Salva", "Enregistrer"},
    {"frmTest!tbrMain:3.ToolTipText", "Save the file", "Salva il file", "Enregistrer le fichier"},
    {"frmTest!sbrMain:1.ToolTipText", "Port", "Porta", "Port"},
    {"frmTest!sbrMain:2.ToolTipText", "Speed", "Velocità", "Vitesse"},
    {"mnuLonely", "Lonely", "Solitario", "Solitaire"},
    {"frmOther!lblTitle", "Other title", "Altro titolo", "Autre titre"},
    {"grd.lblTitle", "Grid title", "Titolo griglia", "Titre grille"},
    {"frmChild", "Child", "Figlio", "Enfant"},
    {"frmChild!lblChild", "Child label", "Etichetta figlio", "Étiquette enfant"},
    {"frmSelf!lblSelf", "Wrong: translates itself", "Sbagliato", "Faux"},
    {"frmSelf!lblThrows", "Throws", "Lancia", "Lance"},
    {"frmSelf!dynamic", "Dynamic", "Dinamico", "Dynamique"},
    {"frmBroken!lstBroken.List(0)", "Row", "Riga", "Ligne"},
    {"frmBroken!lblAfter", "After", "Dopo", "Après"},
    {"frmGood!lblGood", "Good", "Buono", "Bon"},
};

// Only the caption key is listed, yet the tool tip of the same label must stay untranslated too,
// so an exclusion covers the whole control. It also matches in other letter case.
const QStringList kExclusions = {"FRMTEST!LBLEXCLUDED"};

// Creates a widget owned by its parent and adds it to the parent's layout if there is one. The
// object name matters most, since the walk builds the control's key from it.
template <typename W>
W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent && parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A window with one control of every kind the walk knows.
class frmTest : public QMainWindow {
public:
    frmTest()
    {
        setObjectName("frmTest");
        setWindowTitle("Test window");
        auto *central = new QWidget(this);
        // Set before the controls are made, because named() adds a widget only to a layout that
        // already exists. The controls are children of this widget and not of the window, so the
        // walk has to go deeper than one level.
        central->setLayout(new QVBoxLayout);
        setCentralWidget(central);

        lblTitle = named<QLabel>(central, "lblTitle");
        lblTitle->setText("Title");
        lblTitle->setToolTip("Title tip");
        fraconf = named<QGroupBox>(central, "fraconf");
        // Makes the control a member of an array, with the key "frmTest!fraconf(2)". A row without
        // the index holds a wrong text, so leaving the index out would be noticed.
        fraconf->setProperty("ctlIndex", 2);
        fraconf->setTitle("Settings");
        cboUnits = named<QComboBox>(central, "cboUnits");
        cboUnits->addItems({"Metres", "Feet"});
        lstport = named<QListWidget>(central, "lstport");
        // Only item 2 has a row in the database; the others must keep their text.
        lstport->addItems({"COM1", "COM2", "COM3"});
        tabMain = named<QTabWidget>(central, "tabMain");
        // Tabs of a tab widget are numbered from 0 in their keys, while those of the bare tab bar
        // below are numbered from 1.
        tabMain->addTab(new QWidget, "General");
        tabMain->addTab(new QWidget, "Serial");
        tbsView = named<QTabBar>(central, "tbsView");
        tbsView->addTab("Table");
        tbsView->addTab("Chart");
        tbsView->setTabToolTip(0, "Show table");
        lvwFiles = named<QTreeWidget>(central, "lvwFiles");
        // The property tells the walk what kind of control to treat this as; its column headers
        // then have keys numbered from 1.
        lvwFiles->setProperty("ctlKind", "ListView");
        lvwFiles->setHeaderLabels({"Name", "Size"});
        cmdOK = named<QPushButton>(central, "cmdOK");
        cmdOK->setText("OK");
        lblNumber = named<QLabel>(central, "lblNumber");
        // Makes the label a number field: its text is a value and is left alone, although the
        // database has a row for it, but its tool tip is translated.
        lblNumber->setProperty("ctlKind", "TDBNumber");
        lblNumber->setText("123");
        lblNumber->setToolTip("Number tip");
        lblExcluded = named<QLabel>(central, "lblExcluded");
        lblExcluded->setText("Keep me");
        lblExcluded->setToolTip("Keep tip");

        mnuFile = menuBar()->addMenu("&File");
        mnuFile->setObjectName("mnuFile");
        mnuFileOpen = mnuFile->addAction("&Open...");
        mnuFileOpen->setObjectName("mnuFileOpen");
        separator = mnuFile->addSeparator();
        separator->setObjectName("mnuSep");
        mnuFileExit = mnuFile->addAction("E&xit");
        mnuFileExit->setObjectName("mnuFileExit");

        tbrMain = addToolBar("Tools");
        tbrMain->setObjectName("tbrMain");
        // Toolbar buttons have no object name here; their keys come from the toolbar's name and
        // their position.
        btnNew = tbrMain->addAction("New");
        // The separator takes a position: New is 1, the separator 2 and Save 3, hence the key
        // "frmTest!tbrMain:3".
        tbrMain->addSeparator();
        btnSave = tbrMain->addAction("Save");
        btnSave->setToolTip("Save the file");

        statusBar()->setObjectName("sbrMain");
        // Status bar panels are found by position from 1, and just their tool tips are translated,
        // since their texts show current values.
        panelPort = new QLabel("COM1");
        panelPort->setToolTip("Port");
        statusBar()->addWidget(panelPort);
        panelSpeed = new QLabel("9600");
        panelSpeed->setToolTip("Speed");
        statusBar()->addWidget(panelSpeed);
    }

    // These pointers do not own anything: the objects belong to the window through their Qt
    // parents and go with it.
    QLabel *lblTitle, *lblNumber, *lblExcluded, *panelPort, *panelSpeed;
    QGroupBox *fraconf;
    QComboBox *cboUnits;
    QListWidget *lstport;
    QTabWidget *tabMain;
    QTabBar *tbsView;
    QTreeWidget *lvwFiles;
    QPushButton *cmdOK;
    QMenu *mnuFile;
    QAction *mnuFileOpen, *separator, *mnuFileExit, *btnNew, *btnSave;
    QToolBar *tbrMain;
};

// One text of the window, read by a function, with its English and Italian values.
struct TextCase {
    const char *name;
    std::function<QString(frmTest &)> text;
    const char *english;
    const char *italian;
};

class WalkTest : public ::testing::Test {
protected:
    // Writes the database, creates a manager on it and selects the language; the path is kept for
    // tests that read the rows afterwards. The factory is gone when the manager is returned.
    std::unique_ptr<LanguageManager> open(int language)
    {
        path = writeLanguageDb(folder.file("Language.mdb"), kColumns, kRows, &kExclusions);
        std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
        auto lm = factory->CreateLanguageManager(path);
        lm->setLanguageIndex(language);
        return lm;
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    QString path;
};

} // namespace

class WindowTexts : public WalkTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(WindowTexts, AreTranslatedToItalianAndBack)
{
    const TextCase &c = GetParam();
    frmTest window;
    auto lm = open(1);
    lm->Translate(&window);
    EXPECT_EQ(c.text(window).toStdString(), c.italian);
    // The second walk starts from Italian texts and must still find the keys, so they cannot
    // depend on what a control shows at the moment.
    lm->setLanguageIndex(0);
    lm->Translate(&window);
    EXPECT_EQ(c.text(window).toStdString(), c.english);
}

// The database has no row "frmTest!cmdOK", so that button is translated through the short key
// "cmdOK". The New button was given no tool tip; Qt derives one from its text, and it must follow
// the translation.
INSTANTIATE_TEST_SUITE_P(
    Controls, WindowTexts,
    ::testing::Values(
        TextCase{"windowCaption", [](frmTest &w) { return w.windowTitle(); }, "Test window", "Finestra di prova"},
        TextCase{"labelCaption", [](frmTest &w) { return w.lblTitle->text(); }, "Title", "Titolo"},
        TextCase{"labelToolTip", [](frmTest &w) { return w.lblTitle->toolTip(); }, "Title tip", "Suggerimento titolo"},
        TextCase{"arrayMember", [](frmTest &w) { return w.fraconf->title(); }, "Settings", "Impostazioni"},
        TextCase{"comboItem0", [](frmTest &w) { return w.cboUnits->itemText(0); }, "Metres", "Metri"},
        TextCase{"comboItem1", [](frmTest &w) { return w.cboUnits->itemText(1); }, "Feet", "Piedi"},
        TextCase{"listItemUntranslated", [](frmTest &w) { return w.lstport->item(1)->text(); }, "COM2", "COM2"},
        TextCase{"listItem2", [](frmTest &w) { return w.lstport->item(2)->text(); }, "COM3", "Porta 3"},
        TextCase{"tabWidgetFirstTabIsZero", [](frmTest &w) { return w.tabMain->tabText(0); }, "General", "Generale"},
        TextCase{"tabWidgetSecondTab", [](frmTest &w) { return w.tabMain->tabText(1); }, "Serial", "Seriale"},
        TextCase{"tabBarFirstTabIsOne", [](frmTest &w) { return w.tbsView->tabText(0); }, "Table", "Tabella"},
        TextCase{"tabBarToolTip", [](frmTest &w) { return w.tbsView->tabToolTip(0); }, "Show table", "Mostra tabella"},
        TextCase{"tabBarSecondTab", [](frmTest &w) { return w.tbsView->tabText(1); }, "Chart", "Grafico"},
        TextCase{"listViewHeader1", [](frmTest &w) { return w.lvwFiles->headerItem()->text(0); }, "Name", "Nome"},
        TextCase{"listViewHeader2", [](frmTest &w) { return w.lvwFiles->headerItem()->text(1); }, "Size", "Dimensione"},
        TextCase{"shortKey", [](frmTest &w) { return w.cmdOK->text(); }, "OK", "Conferma"},
        TextCase{"numberFieldKeepsItsText", [](frmTest &w) { return w.lblNumber->text(); }, "123", "123"},
        TextCase{"numberFieldToolTip", [](frmTest &w) { return w.lblNumber->toolTip(); }, "Number tip", "Suggerimento numero"},
        TextCase{"excludedCaption", [](frmTest &w) { return w.lblExcluded->text(); }, "Keep me", "Keep me"},
        TextCase{"excludedToolTip", [](frmTest &w) { return w.lblExcluded->toolTip(); }, "Keep tip", "Keep tip"},
        TextCase{"menu", [](frmTest &w) { return w.mnuFile->title(); }, "&File", "&File it"},
        TextCase{"menuItem", [](frmTest &w) { return w.mnuFileOpen->text(); }, "&Open...", "&Apri..."},
        TextCase{"menuItemAfterSeparator", [](frmTest &w) { return w.mnuFileExit->text(); }, "E&xit", "E&sci"},
        TextCase{"toolbarButton1", [](frmTest &w) { return w.btnNew->text(); }, "New", "Nuovo"},
        TextCase{"toolbarButton3", [](frmTest &w) { return w.btnSave->text(); }, "Save", "Salva"},
        TextCase{"toolbarButtonToolTip", [](frmTest &w) { return w.btnSave->toolTip(); }, "Save the file", "Salva il file"},
        TextCase{"toolbarDerivedToolTip", [](frmTest &w) { return w.btnNew->toolTip(); }, "New", "Nuovo"},
        TextCase{"statusPanel1", [](frmTest &w) { return w.panelPort->toolTip(); }, "Port", "Porta"},
        TextCase{"statusPanel2", [](frmTest &w) { return w.panelSpeed->toolTip(); }, "Speed", "Velocità"},
        TextCase{"statusPanelText", [](frmTest &w) { return w.panelSpeed->text(); }, "9600", "9600"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WalkTest, KeyCollectingModeAddsTheKeysOfTextsThatHaveNone)
{
    auto lm = open(0);
    lm->setMakeDB(true);
    QWidget window;
    window.setObjectName("frmNew");
    window.setWindowTitle("New window");
    window.setLayout(new QVBoxLayout);
    named<QLabel>(&window, "lblNew")->setText("New caption");
    // Has no caption, so there is no text to collect.
    named<QLabel>(&window, "lblEmpty");
    // Known through the short key "cmdOK", so no row with the window's name is added for it.
    named<QPushButton>(&window, "cmdOK")->setText("OK");
    auto *combo = named<QComboBox>(&window, "cboNew");
    // An item without text, which is collected all the same.
    combo->addItem("");
    auto *tip = named<QLabel>(&window, "lblTip");
    tip->setToolTip("A tip");
    // Declared after the window, so it is destroyed first and leaves its parent before the window
    // would delete its children.
    QMenuBar bar(&window);
    QMenu *menu = bar.addMenu("&Menu");
    menu->setObjectName("mnuNew");
    menu->addSeparator()->setObjectName("mnuSep");

    lm->Translate(&window);

    QStringList added;
    // Each row of the fixture has an Italian text, so a NULL there marks the rows added by this
    // walk.
    for (const QVariantList &row : readLanguageRows(path))
        if (row.value(2).isNull())
            added << row.value(0).toString() + " = " + row.value(1).toString();
    // Sorted so that the comparison does not depend on the order in which the walk meets the
    // controls.
    added.sort();
    // Empty captions and tool tips, short keys and separators add nothing;
    // list items are collected even when empty.
    EXPECT_EQ(added, QStringList({"frmNew = New window", "frmNew!cboNew.List(0) = ",
                                  "frmNew!lblNew = New caption", "frmNew!lblTip.ToolTipText = A tip",
                                  "frmNew!mnuNew = &Menu"}));
}

namespace {

// A control that takes over its own translation. It records the call and changes nothing, so a
// text set by the walk would show.
class SelfLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Invokable, so that the walk can find it by name without knowing the class. The stem is the
    // start of the control's keys.
    Q_INVOKABLE void Translate(QObject *manager, const QString &stem)
    {
        ++calls;
        gotStem = stem;
        gotManager = manager;
    }
    int calls = 0;
    QString gotStem;
    QObject *gotManager = nullptr;
};

class ThrowingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Fails with an ordinary error, after which the walk must translate the control as if it had
    // no such method.
    Q_INVOKABLE void Translate(QObject *, const QString &) { throw std::runtime_error("refused"); }
};

// A window whose Translate method takes just the manager, while the controls above also receive a
// stem.
class frmSelf : public QWidget {
    Q_OBJECT
public:
    frmSelf()
    {
        setObjectName("frmSelf");
        setLayout(new QVBoxLayout);
        self = named<SelfLabel>(this, "lblSelf");
        self->setText("Self");
        throws = named<ThrowingLabel>(this, "lblThrows");
        throws->setText("Throws");
        dynamic = named<QLabel>(this, "lblDynamic");
    }
    Q_INVOKABLE void Translate(LanguageManager *manager)
    {
        // Runs after the walk of the controls.
        dynamic->setText(manager->TranslateString("frmSelf!dynamic", "Dynamic") + " / "
                         + self->text());
    }
    SelfLabel *self;
    ThrowingLabel *throws;
    QLabel *dynamic;
};

} // namespace

TEST_F(WalkTest, WindowsAndControlsMayTranslateThemselves)
{
    auto lm = open(1);
    frmSelf window;
    lm->Translate(&window);
    EXPECT_EQ(window.self->calls, 1);
    // The stem ends in a dot, so the control can append the name of a part and has a complete key.
    EXPECT_EQ(window.self->gotStem, "frmSelf!lblSelf.");
    EXPECT_EQ(window.self->gotManager, lm.get());
    // The database has a different text for this label, so the unchanged one shows that the walk
    // left the control to its own method.
    EXPECT_EQ(window.self->text(), "Self");
    // A control whose Translate fails is translated by the walk.
    EXPECT_EQ(window.throws->text(), "Lancia");
    // The window's method looked up the first half itself; the second is the label's text as it
    // stood at that time.
    EXPECT_EQ(window.dynamic->text(), "Dinamico / Self");
}

TEST_F(WalkTest, PrefixesAndControlsOutsideAnyWindow)
{
    auto lm = open(1);
    frmTest window;
    // A prefix without a separator is joined with "!", giving "frmOther!lblTitle". The given
    // prefix replaces the name of the window the label sits in.
    lm->Translate(window.lblTitle, "frmOther");
    EXPECT_EQ(window.lblTitle->text(), "Altro titolo");
    window.lblTitle->setText("Title");
    // A prefix that already ends in a dot is used as it is, giving "grd.lblTitle".
    lm->Translate(window.lblTitle, "grd.");
    EXPECT_EQ(window.lblTitle->text(), "Titolo griglia");

    // An action without a parent has no window to take a name from, so its object name is the key.
    QAction lonely;
    lonely.setObjectName("mnuLonely");
    lonely.setText("Lonely");
    lm->Translate(&lonely);
    EXPECT_EQ(lonely.text(), "Solitario");
}

TEST_F(WalkTest, TheWalkOfTheFrameDoesNotEnterItsChildWindows)
{
    auto lm = open(1);
    QMainWindow frame;
    frame.setObjectName("frmFrame");
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto *child = new QWidget;
    child->setObjectName("frmChild");
    child->setWindowTitle("Child");
    auto *label = new QLabel("Child label", child);
    label->setObjectName("lblChild");
    // The area wraps the child in a subwindow, so the child is now below the frame in the tree of
    // widgets and a plain descent would reach it.
    area->addSubWindow(child);

    lm->Translate(&frame);
    // The database has texts for both the child and its label, so their staying in English means
    // that the walk did not enter.
    EXPECT_EQ(label->text(), "Child label");
    EXPECT_EQ(child->windowTitle(), "Child");

    // Translated directly, the embedded child still counts as a window, and its label is found
    // under "frmChild".
    lm->Translate(child);
    EXPECT_EQ(label->text(), "Etichetta figlio");
    EXPECT_EQ(child->windowTitle(), "Figlio");
}

namespace {

// A list whose rows refuse to change.
class RefusingModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    // Throws on each change, which lets a list row fail in the middle of a walk.
    bool setData(const QModelIndex &, const QVariant &, int) override
    {
        throw std::runtime_error("row refused");
    }
};

class frmWithSelf : public QWidget {
    Q_OBJECT
public:
    // Counts its calls, to show whether the window's own method is still reached after a control
    // has failed. It takes the manager as a plain QObject, which the walk must accept as well as
    // LanguageManager.
    Q_INVOKABLE void Translate(QObject *) { ++selfCalls; }
    int selfCalls = 0;
};

} // namespace

TEST_F(WalkTest, AFailingControlDoesNotStopTheWalk)
{
    auto lm = open(1);
    frmWithSelf broken;
    broken.setObjectName("frmBroken");
    broken.setLayout(new QVBoxLayout);
    auto *list = named<QListView>(&broken, "lstBroken");
    // The property makes the walk treat this plain list view as a list with translatable rows,
    // which are reached through its model.
    list->setProperty("ctlKind", "ListBox");
    // A view does not own its model. This one is declared after the window, so it is destroyed
    // while the view still exists.
    RefusingModel model(QStringList{"Row"});
    list->setModel(&model);
    auto *after = named<QLabel>(&broken, "lblAfter");
    after->setText("After");

    // The error reaches the caller only after the rest is done: the label behind the list is
    // translated and the window's own method has run.
    EXPECT_THROW(lm->Translate(&broken), std::runtime_error);
    EXPECT_EQ(after->text(), "Dopo");
    EXPECT_EQ(broken.selfCalls, 1);

    // Through a collection the failure ends only its own member.
    after->setText("After");
    QWidget good;
    good.setObjectName("frmGood");
    auto *label = new QLabel("Good", &good);
    label->setObjectName("lblGood");
    // The failing window comes first, so the second one is translated only if the error was held
    // back at its own member.
    EXPECT_NO_THROW(lm->TranslateCollection({&broken, &good}));
    EXPECT_EQ(after->text(), "Dopo");
    EXPECT_EQ(label->text(), "Buono");
}

namespace {

// What a host throws that is no error: the end of its run.
struct HostEnds {
    // The struct has no std::exception base, unlike the runtime_error thrown by the other classes
    // here; the number lets the test see that the same object arrives.
    int code;
};

class frmEnding : public QWidget {
    Q_OBJECT
public:
    // Thrown from the method that the walk calls by name, so it has to pass through that call as
    // well as through the walk.
    Q_INVOKABLE void Translate(LanguageManager *) { throw HostEnds{4}; }
};

} // namespace

TEST_F(WalkTest, WhatTheHostThrowsBeyondAnErrorTravelsOn)
{
    // A window's own Translate that fails counts as not offered; the end of
    // the host's run is no failure and leaves the walk, alone or in a
    // collection.
    auto lm = open(1);
    frmEnding ending;
    ending.setObjectName("frmEnding");
    // Runs both ways in, because a collection holds back ordinary errors of its members and must
    // not do so with this one.
    for (const bool collection : {false, true}) {
        SCOPED_TRACE(collection ? "collection" : "window");
        try {
            if (collection)
                lm->TranslateCollection({&ending});
            else
                lm->Translate(&ending);
            // Reached only if the call returned normally, which would mean that the exception was
            // swallowed.
            ADD_FAILURE() << "the end was stopped";
        } catch (const HostEnds &e) {
            EXPECT_EQ(e.code, 4);
        }
    }
}

#include "windowwalk_test.moc"
