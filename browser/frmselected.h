#pragma once

#include "browser/dataview.h"
#include "core/datarow.h"

#include <QHash>
#include <QTimer>
#include <QVector>
#include <QWidget>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;

// The boilers marked for the next visits (tabGenerators "Select for
// download" = 1), each with its plant, in a grid over the stored query
// QuerySelecttoDownload whose cells edit the boiler and plant rows; the
// operator list (tabOperators); "Send" uploads the marked boilers with the
// chosen operator, "Unselect All" clears every mark, "Back" returns to the
// analysis selector. A child of the main frame, over its whole inside.
//
// It reads its rows again on the notices analysesChanged, boilersDeleted and
// boilersEdited and when it is shown again ("Show Selected"), so that it
// lists and sends the boilers marked now; its fuel names on fuelsChanged.
// "Unselect All" and "Back" tell the other windows through analysesChanged.
class frmSelected : public QWidget {
    Q_OBJECT
public:
    explicit frmSelected(QWidget *parent = nullptr);
    ~frmSelected() override;

    // Grid captions and value lists in the current language and wording.
    Q_INVOKABLE void translate();
    // Reads the marked boilers again.
    void resync();

    // The operator list read again from tabOperators, sorted by name.
    void loadOperators();
    // Adds a name to tabOperators unless it is empty or already there.
    void addOperator(const QString &name);
    // "&Delete": removes the typed name from tabOperators.
    void deleteOperator();

    // A toolbar button by its key ("Send", "UnselectAll", "Back").
    void buttonClick(const QString &key);
    QAction *button(const QString &key) const;

    // The marked boilers as the grid shows them, in order.
    QVector<DataRow> selectedRows();

    DataGrid *grid() const { return GrdSelected_; }
    DataView *view() { return &dtaSelected_; }
    QComboBox *operatorBox() const { return DBoperator_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requeried();
    void edited(int row, int column);
    void send();
    void unselectAll();
    void layoutChanged();
    void saveLayoutNow();

    DataView dtaSelected_;
    QToolBar *tbarSelected_;
    QHash<QString, QAction *> buttons_;
    QWidget *CElastic_;
    DataGrid *GrdSelected_;
    QLabel *lbloperator_;
    QComboBox *DBoperator_;
    QPushButton *cmddeloper_;
    QTimer layoutTimer_;
    bool fitted_ = false;
    bool applyingLayout_ = false;
    bool handlingEdit_ = false;
};
