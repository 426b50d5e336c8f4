// The window walk: one key per translatable text of a window, made of the
// window's name, the control's name and the kind of text. README.md lists
// how each Qt widget maps onto the control kinds the keys know.
#include "langman/languagemanager.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeView>

#include <exception>

namespace {

// Decides which texts of a control are looked up and how they are numbered. Other gets the plain
// treatment: a caption where the class has one, and a tool tip.
enum class Kind {
    Other,
    Menu,
    ComboBox,
    ListBox,
    SSTab,
    ListView,
    Toolbar,
    StatusBar,
    TabStrip,
    TDBDate,
    TDBTime,
    TDBNumLite,
    TDBNumber,
};

Kind kindFromName(const QString &name)
{
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("Menu"), Kind::Menu},
        {QStringLiteral("ComboBox"), Kind::ComboBox},
        {QStringLiteral("ListBox"), Kind::ListBox},
        {QStringLiteral("SSTab"), Kind::SSTab},
        {QStringLiteral("ListView"), Kind::ListView},
        {QStringLiteral("Toolbar"), Kind::Toolbar},
        {QStringLiteral("StatusBar"), Kind::StatusBar},
        {QStringLiteral("TabStrip"), Kind::TabStrip},
        {QStringLiteral("TDBDate"), Kind::TDBDate},
        {QStringLiteral("TDBTime"), Kind::TDBTime},
        {QStringLiteral("TDBNumLite"), Kind::TDBNumLite},
        {QStringLiteral("TDBNumber"), Kind::TDBNumber},
    };
    return kinds.value(name, Kind::Other);
}

// The kind of a control: the "ctlKind" property when the widget names one
// (exact, case-sensitive), else what its Qt class stands for.
Kind kindOf(const QObject *o)
{
    // A name that the table does not know gives Other; the class tests below are not tried for it.
    const QVariant tag = o->property("ctlKind");
    if (tag.isValid() && !tag.toString().isEmpty())
        return kindFromName(tag.toString());
    if (qobject_cast<const QAction *>(o) || qobject_cast<const QMenu *>(o))
        return Kind::Menu;
    if (qobject_cast<const QComboBox *>(o))
        return Kind::ComboBox;
    if (qobject_cast<const QListWidget *>(o))
        return Kind::ListBox;
    if (qobject_cast<const QTabWidget *>(o))
        return Kind::SSTab;
    if (qobject_cast<const QTabBar *>(o))
        return Kind::TabStrip;
    if (qobject_cast<const QToolBar *>(o))
        return Kind::Toolbar;
    if (qobject_cast<const QStatusBar *>(o))
        return Kind::StatusBar;
    // QTimeEdit derives from QDateTimeEdit, and that from QAbstractSpinBox, so the tests must run
    // from the most derived class to the base. The other way round a time edit would count as a
    // date or a number.
    if (qobject_cast<const QTimeEdit *>(o))
        return Kind::TDBTime;
    if (qobject_cast<const QDateTimeEdit *>(o))
        return Kind::TDBDate;
    if (qobject_cast<const QAbstractSpinBox *>(o))
        return Kind::TDBNumber;
    // Plain list, tree and table views end here too. Their items or headers are translated only
    // when "ctlKind" names the kind.
    return Kind::Other;
}

// A window: a stand-alone window or dialog, or the window an MDI child
// frame shows. Menus, tool tips, pop-ups and floating tool bars are not.
bool isForm(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    if (!w || qobject_cast<const QMenu *>(w))
        return false;
    if (qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
        return true;
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

// Without a name there is no key to build, and names starting with "qt_" are those Qt gives to its
// own helper widgets.
bool isInternal(const QObject *o)
{
    const QString name = o->objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_"));
}

// An action that sits only on a tool bar does not count; its texts are reached by position in the
// Toolbar branch of TranslateControl.
bool inMenu(const QAction *a)
{
    for (QObject *owner : a->associatedObjects())
        if (qobject_cast<QMenu *>(owner) || qobject_cast<QMenuBar *>(owner))
            return true;
    return false;
}

// Widgets whose children are their own parts (scroll buttons of a tab bar,
// the edit field of a spin box, the pop-up of a combo box), not controls.
bool isLeafWidget(const QObject *o)
{
    return qobject_cast<const QTabBar *>(o) || qobject_cast<const QComboBox *>(o)
           || qobject_cast<const QAbstractSpinBox *>(o) || qobject_cast<const QAbstractButton *>(o)
           || qobject_cast<const QLineEdit *>(o) || qobject_cast<const QAbstractItemView *>(o);
}

// The controls the walk of a window visits: named widgets, and named actions
// of menus, in the order they were made, nested windows left out.
void collectControls(QObject *parent, QList<QPointer<QObject>> &out)
{
    for (QObject *child : parent->children()) {
        if (isForm(child))
            continue;
        // An unnamed object is not listed itself, but the descent below still goes through it, so
        // named controls inside an unnamed container are found.
        if (!isInternal(child)) {
            if (qobject_cast<QWidget *>(child))
                out << child;
            else if (const auto *a = qobject_cast<QAction *>(child);
                     a && (inMenu(a) || a->property("ctlKind").toString() == QLatin1String("Menu")))
                out << child;
        }
        // A leaf has already been listed above if it is named; only its children are left out.
        if (!isLeafWidget(child))
            collectControls(child, out);
    }
}

// The nearest enclosing window gives the name. The search starts at the parent, and the result is
// empty when no ancestor is a window.
QString GetParentFormName(const QObject *ctl)
{
    for (const QObject *p = ctl->parent(); p; p = p->parent())
        if (isForm(p))
            return p->objectName();
    return QString();
}

// ---- captions and tool tips ----

bool readCaption(const QObject *o, QString *text)
{
    // The return value tells "no caption at all" (false) from "a caption that is empty" (true).
    // Entry fields are not in the list, so what a user typed is not taken for a caption.
    if (const auto *l = qobject_cast<const QLabel *>(o))
        *text = l->text();
    else if (const auto *b = qobject_cast<const QAbstractButton *>(o))
        *text = b->text();
    else if (const auto *g = qobject_cast<const QGroupBox *>(o))
        *text = g->title();
    else if (const auto *m = qobject_cast<const QMenu *>(o))
        *text = m->title();
    else if (const auto *a = qobject_cast<const QAction *>(o))
        *text = a->text();
    else
        return false;
    return true;
}

// Must cover the same classes as readCaption: a class known only there would be looked up, but its
// translation would be dropped here without notice.
void writeCaption(QObject *o, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(text);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setText(text);
}

// The text Qt shows as an action's tool tip when none was set.
QString derivedToolTip(QString text)
{
    text.remove(QStringLiteral("..."));
    text.remove(QChar(0x2026));
    // After a removal the index still moves on, so the character behind the "&" is kept whatever
    // it is: "&Open" gives "Open", and "R&&D" gives "R&D".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    return text.trimmed();
}

// The tool tip set on an action ("" when Qt only derives it from the text).
QString explicitToolTip(const QAction *a)
{
    // QAction::toolTip() returns the derived text when no tip was set, so the two can only be told
    // apart by comparing. A tip set to exactly the derived text also counts as not set.
    const QString tip = a->toolTip();
    return tip == derivedToolTip(a->text()) ? QString() : tip;
}

// ---- lists, tabs, headers ----

struct ItemList {
    // At most one of the three pointers is set, by itemsOf. With none set count() is 0, and text()
    // and setText() must not be called, since they use the view unchecked.
    QComboBox *combo = nullptr;
    QListWidget *list = nullptr;
    QAbstractItemView *view = nullptr;

    int count() const
    {
        if (combo)
            return combo->count();
        if (list)
            return list->count();
        if (view && view->model())
            return view->model()->rowCount(view->rootIndex());
        return 0;
    }
    QString text(int i) const
    {
        if (combo)
            return combo->itemText(i);
        if (list)
            return list->item(i)->text();
        // Item i is row i of column 0 under the view's root index, matching the rows that count()
        // reports.
        return view->model()->index(i, 0, view->rootIndex()).data(Qt::DisplayRole).toString();
    }
    void setText(int i, const QString &t)
    {
        if (combo)
            combo->setItemText(i, t);
        else if (list)
            list->item(i)->setText(t);
        else
            view->model()->setData(view->model()->index(i, 0, view->rootIndex()), t, Qt::DisplayRole);
    }
};

// The kind may come from the "ctlKind" property and disagree with the real class, so the casts
// decide. An object that is none of these gives an empty list and the caller's loop does nothing.
ItemList itemsOf(QObject *o)
{
    ItemList l;
    l.combo = qobject_cast<QComboBox *>(o);
    l.list = qobject_cast<QListWidget *>(o);
    // A QListWidget is a QListView as well; the test keeps it on its own item interface.
    if (!l.combo && !l.list)
        l.view = qobject_cast<QListView *>(o);
    return l;
}

// One face for a tab widget and a bare tab bar. When both pointers are null count() is 0; the
// other methods need an index below count(), because they use the bar unchecked.
struct Tabs {
    QTabWidget *widget = nullptr;
    QTabBar *bar = nullptr;

    int count() const { return widget ? widget->count() : bar ? bar->count() : 0; }
    QString text(int i) const { return widget ? widget->tabText(i) : bar->tabText(i); }
    void setText(int i, const QString &t)
    {
        if (widget)
            widget->setTabText(i, t);
        else
            bar->setTabText(i, t);
    }
    QString toolTip(int i) const { return widget ? widget->tabToolTip(i) : bar->tabToolTip(i); }
    void setToolTip(int i, const QString &t)
    {
        if (widget)
            widget->setTabToolTip(i, t);
        else
            bar->setTabToolTip(i, t);
    }
};

Tabs tabsOf(QObject *o)
{
    Tabs t;
    t.widget = qobject_cast<QTabWidget *>(o);
    if (!t.widget)
        t.bar = qobject_cast<QTabBar *>(o);
    return t;
}

// Column headers of a list view: the horizontal header of a tree or table.
QHeaderView *headerOf(QObject *o)
{
    // Any other class gives null, which the ListView branch treats as zero columns.
    if (auto *tree = qobject_cast<QTreeView *>(o))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(o))
        return table->horizontalHeader();
    return nullptr;
}

// The panels of a status bar: the widgets put on it, in the order they came.
QList<QWidget *> panelsOf(QStatusBar *bar)
{
    QList<QWidget *> panels;
    for (QObject *child : bar->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // The size grip is part of the bar itself. Counting it would shift the panel numbers used
        // in the keys.
        if (w && !qobject_cast<QSizeGrip *>(w))
            panels << w;
    }
    return panels;
}

// ---- self-translation ----

// Invokes obj's own "Translate" taking the manager (and, for a control, the
// key stem). A missing operation, another parameter list or a failure
// inside (an error raised, a standard exception) counts as not offered;
// anything else the host throws (its own end, say) travels on.
bool offerTranslate(QObject *obj, LanguageManager *manager, const QString *stem)
{
    // A window is offered the form with the manager alone (stem is null), a control the form with
    // manager and key stem.
    const int argc = stem ? 2 : 1;
    const QMetaObject *mo = obj->metaObject();
    // Only signals, slots and invokable methods are listed here. Inherited ones come first, so a
    // match in a base class is taken before one in the derived class.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != "Translate" || m.parameterCount() != argc)
            continue;
        const QByteArray first = m.parameterTypeName(0);
        const bool asObject = first == "QObject*";
        if (!asObject && first != "LanguageManager*")
            continue;
        // Qt keeps parameter types in normalized form, so a method declared with "const QString &"
        // matches "QString" too.
        if (stem && m.parameterTypeName(1) != "QString")
            continue;
        // The generic argument stores the address of the pointer variable, not the pointer, so
        // both variables must live until the call is done. The type name passed has to agree with
        // the declared parameter, hence one variable for each spelling.
        QObject *asQObject = manager;
        LanguageManager *asManager = manager;
        const QGenericArgument arg0 = asObject ? QGenericArgument("QObject*", &asQObject)
                                               : QGenericArgument("LanguageManager*", &asManager);
        // A direct connection runs the method at once on this thread, which lets its exception
        // arrive in this handler.
        try {
            if (stem)
                return m.invoke(obj, Qt::DirectConnection, arg0, Q_ARG(QString, *stem));
            return m.invoke(obj, Qt::DirectConnection, arg0);
        } catch (const std::exception &) {
            return false;
        }
    }
    return false;
}

} // namespace

// ---- LanguageManager: the walk ----------------------------------------------

void LanguageManager::Translate(QObject *x, const QString &prefix)
{
    if (!x)
        return;
    // A window is a widget too, so this test must come first. The prefix is not passed on to a
    // window. A single control gets only its own texts, without a walk of its children, while a
    // plain object is searched through its children.
    if (isForm(x))
        TranslateFormObject(static_cast<QWidget *>(x));
    else if (qobject_cast<QWidget *>(x) || qobject_cast<QAction *>(x))
        TranslateControl(x, prefix);
    else
        TranslateCollection(x->children(), prefix);
}

void LanguageManager::TranslateCollection(const QList<QObject *> &x, const QString &prefix)
{
    // Copied first because the list may be the live children() of an object, and a member's own
    // Translate may add or delete objects. A deleted member turns into a null pointer and is
    // skipped.
    QList<QPointer<QObject>> members;
    for (QObject *o : x)
        members << o;
    for (const QPointer<QObject> &member : members) {
        if (!member)
            continue;
        try {
            Translate(member, prefix);
        } catch (const std::exception &) {
            // One member's failure ends that member only.
        }
    }
}

void LanguageManager::TranslateFormObject(QWidget *w)
{
    const QString caption = w->windowTitle();
    // The key of a caption is the window's name alone. An empty caption is still looked up, but
    // with mayAdd false.
    const QString translated = GetTranslation(w->objectName(), caption, !caption.isEmpty());
    if (translated != caption)
        w->setWindowTitle(translated);

    // The controls are gathered before the first one is touched, so changes made during
    // translation do not disturb the traversal.
    QList<QPointer<QObject>> controls;
    collectControls(w, controls);
    // A control that fails does not keep the others from being translated;
    // the first failure is raised once the walk is over.
    std::exception_ptr failure;
    for (const QPointer<QObject> &control : controls) {
        if (!control)
            continue;
        try {
            // The empty prefix makes TranslateControl find the window's name through the control's
            // parents.
            TranslateControl(control, QString());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Runs after the controls, also when one of them failed, so the window's own code has the last
    // word on its texts. The result is not needed, as nothing further depends on it.
    offerTranslate(w, this, nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

QString LanguageManager::lookup(const QString &stem, const QString &shortStem,
                                const QString &suffix, const QString &current, bool mayAdd)
{
    // With stem "Main!cmdOk", short stem "cmdOk" and suffix ".ToolTipText", the key
    // "Main!cmdOk.ToolTipText" is tried first, then "cmdOk.ToolTipText". When neither exists the
    // full key is kept, so a key that gets collected is the window's own.
    QString key = stem + suffix;
    // The short key serves the same control name on every window, where the
    // window's own key is not there.
    if (!KeyExists(key) && KeyExists(shortStem + suffix)) {
        key = shortStem + suffix;
        mayAdd = false;
    }
    return GetTranslation(key, current, mayAdd);
}

// Works in a fixed order: build the key stem, stop if it is excluded, let the control translate
// itself, then handle the numbered texts of its kind, and last its caption and tool tip.
void LanguageManager::TranslateControl(QObject *c, const QString &prefixIn)
{
    // Without a loaded table the control is not even offered its own Translate.
    if (!translationsOpen_ || isInternal(c))
        return;
    QString prefix = prefixIn.isEmpty() ? GetParentFormName(c) : prefixIn;
    // A prefix "Main" becomes "Main!", while "Main!" and "Main!Panel." stay as they are. An empty
    // prefix stays empty, so the key starts with the control's name.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('!')) && !prefix.endsWith(QLatin1Char('.')))
        prefix += QLatin1Char('!');

    QString name = c->objectName();
    // Controls that share one object name are told apart by this number: "txtField" with index 2
    // becomes "txtField(2)", in the full key and in the short one.
    const QVariant index = c->property("ctlIndex");
    if (index.isValid() && !index.isNull())
        name += QLatin1Char('(') + QString::number(index.toInt()) + QLatin1Char(')');
    const Kind kind = kindOf(c);
    const QString stem = prefix + name;

    // A control excluded by its full key keeps every one of its texts.
    if (exclusionsOpen_ && exclusions_.contains(stem.toCaseFolded()))
        return;

    // The trailing dot lets the control append its own suffixes, or hand the stem back to
    // Translate as a prefix for its parts. Once the control has accepted the call, nothing more is
    // looked up for it here.
    const QString selfStem = stem + QLatin1Char('.');
    if (offerTranslate(c, this, &selfStem))
        return;

    QString caption;
    bool hasCaption = readCaption(c, &caption);
    // A widget tagged as one of these kinds keeps its text even when its class has a caption, such
    // as a label showing a date.
    if (kind == Kind::TDBDate || kind == Kind::TDBTime || kind == Kind::TDBNumLite
        || kind == Kind::TDBNumber)
        hasCaption = false;
    // An action is no widget and gives null here; hasToolTip is then false, which the tool tip
    // step at the end relies on. Menus are left out as well.
    auto *widget = qobject_cast<QWidget *>(c);
    const bool hasToolTip = widget && kind != Kind::Menu;

    auto translated = [&](const QString &suffix, const QString &current, bool mayAdd) {
        return lookup(stem, name, suffix, current, mayAdd);
    };
    const QString tipSuffix = QStringLiteral(".ToolTipText");
    // The base differs by kind and is part of the stored keys: SSTab counts from 0, while
    // ListView, Toolbar, StatusBar and TabStrip count from 1.
    auto numbered = [](int i) { return QLatin1Char(':') + QString::number(i); };

    switch (kind) {
    case Kind::Menu: {
        const auto *a = qobject_cast<QAction *>(c);
        // A separator has no text to translate, whether it is a real one or an entry captioned
        // "-".
        if ((a && a->isSeparator()) || caption == QLatin1String("-"))
            hasCaption = false;
        break;
    }
    case Kind::ComboBox:
    case Kind::ListBox: {
        ItemList items = itemsOf(c);
        const int n = items.count();
        for (int i = 0; i < n; ++i) {
            const QString text = items.text(i);
            // The first item has the suffix ".List(0)". Empty items are passed with mayAdd true as
            // well, unlike the empty texts of tool bars and tab strips.
            const QString t = translated(QStringLiteral(".List(%1)").arg(i), text, true);
            if (t != text)
                items.setText(i, t);
        }
        break;
    }
    case Kind::SSTab: {
        hasCaption = false;
        Tabs tabs = tabsOf(c);
        const int n = tabs.count();
        for (int i = 0; i < n; ++i) {
            const QString text = tabs.text(i);
            // The first tab is ":0". Tool tips of single tabs are looked up for a TabStrip but not
            // here.
            const QString t = translated(numbered(i), text, true);
            if (t != text)
                tabs.setText(i, t);
        }
        break;
    }
    case Kind::ListView: {
        hasCaption = false;
        QHeaderView *header = headerOf(c);
        // A view without a model has no header texts, so the column count is then taken as 0.
        QAbstractItemModel *model = header ? header->model() : nullptr;
        const int n = model ? header->count() : 0;
        for (int i = 1; i <= n; ++i) {
            // Sections are addressed by logical index, so a column the user has dragged elsewhere
            // keeps its key; ":1" is section 0.
            const QString text = model->headerData(i - 1, Qt::Horizontal).toString();
            const QString t = translated(numbered(i), text, true);
            // A model that does not support changing its headers returns false, and the old text
            // stays.
            if (t != text)
                model->setHeaderData(i - 1, Qt::Horizontal, t);
        }
        break;
    }
    case Kind::Toolbar: {
        auto *bar = qobject_cast<QToolBar *>(c);
        const QList<QAction *> buttons = bar ? bar->actions() : QList<QAction *>();
        for (int i = 1; i <= buttons.size(); ++i) {
            QAction *button = buttons.at(i - 1);
            // Separators are skipped but still counted: with New, a separator and Open on the bar,
            // Open has the key ":3".
            if (button->isSeparator())
                continue;
            const QString tip = explicitToolTip(button);
            const QString text = button->text();
            const QString t = translated(numbered(i), text, !text.isEmpty());
            if (t != text)
                button->setText(t);
            // For a derived tip the current text passed is empty. Writing only on a difference
            // keeps such a tip derived, so it follows the translated button text.
            const QString tt = translated(numbered(i) + tipSuffix, tip, !tip.isEmpty());
            if (tt != tip)
                button->setToolTip(tt);
        }
        break;
    }
    default:
        break;
    }

    // Panels have only their tool tips looked up by number. A named label on the bar gets its
    // caption under its own name, when the walk of the window reaches it.
    if (kind == Kind::StatusBar) {
        if (auto *bar = qobject_cast<QStatusBar *>(c)) {
            const QList<QWidget *> panels = panelsOf(bar);
            for (int i = 1; i <= panels.size(); ++i) {
                QWidget *panel = panels.at(i - 1);
                const QString tip = panel->toolTip();
                const QString t = translated(numbered(i) + tipSuffix, tip, !tip.isEmpty());
                if (t != tip)
                    panel->setToolTip(t);
            }
        }
    } else if (kind == Kind::TabStrip) {
        Tabs tabs = tabsOf(c);
        const int n = tabs.count();
        for (int i = 1; i <= n; ++i) {
            const QString text = tabs.text(i - 1);
            // Keys count from 1 and the tabs from 0, so ":1" belongs to tab 0.
            const QString t = translated(numbered(i), text, !text.isEmpty());
            if (t != text)
                tabs.setText(i - 1, t);
            const QString tip = tabs.toolTip(i - 1);
            const QString tt = translated(numbered(i) + tipSuffix, tip, !tip.isEmpty());
            if (tt != tip)
                tabs.setToolTip(i - 1, tt);
        }
    }

    if (hasCaption) {
        // Read again because the setters above can set off slots of the host that change the
        // caption.
        readCaption(c, &caption);
        // The empty suffix makes the control's stem itself the key of its caption.
        const QString t = translated(QString(), caption, !caption.isEmpty());
        if (t != caption)
            writeCaption(c, t);
    }
    if (hasToolTip) {
        const QString tip = widget->toolTip();
        const QString t = translated(tipSuffix, tip, !tip.isEmpty());
        if (t != tip)
            widget->setToolTip(t);
    }
}
