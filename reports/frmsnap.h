#pragma once

#include "reports/snaplayout.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QToolBar;

// "SnapShots Viewer": loads a bitmap picture, saves it again, prints it,
// and previews the print-out: the printer's page drawn to scale as a white
// sheet in the window with the picture placed on it (orientation, fit,
// ratio and centring chosen above). Geometry follows the layout record of
// reports/snaplayout.h, in twips. It opens centred over the window the user
// works in when it is made, and stays in front of that window; Escape and
// Ctrl+W close it.
class frmSnap : public QWidget {
    Q_OBJECT
public:
    explicit frmSnap(QWidget *parent = nullptr);
    ~frmSnap() override;

    Q_INVOKABLE void translate();

    // False when the window could not open (no white page picture); it has
    // then shown why and closes.
    bool opened() const { return opened_; }

    void PreviewOnSetup();
    void PreviewOffSetup();
    // Computes the layout for the window, the picture and the current
    // printer, and places the page and the picture; 1 on success, 0 when
    // the layout cannot be computed (no picture loaded ...).
    int CalcSnapLayout(SnapLayout &layout);
    // Paints the picture on the printer (the printer's orientation set from
    // the record); 1 on success, 0 on failure (recorded in gErr).
    int PrintSnapshot(QPrinter &printer);

    // Loads a bitmap file as the picture and shows the window; false (and
    // nothing changed) when the file holds no picture.
    bool loadPicture(const QString &file);

    // The toolbar's buttons.
    void Load();
    void Save();
    void Print();
    void PrintPreview();
    void Back();

    bool inPreview() const { return preview_; }
    const SnapLayout &layout() const { return layout_; }
    const QImage &picture() const { return picture_; }
    QPrinter &printer() const { return *printer_; }
    QLabel *image() const { return ImgSnap_; }
    QLabel *page() const { return picPreview_; }
    QComboBox *orientationList() const { return cmbPagePos_; }
    QCheckBox *fitBox() const { return cKFit_; }
    QCheckBox *ratioBox() const { return ckRatio_; }
    QCheckBox *centerBox() const { return cKprvCent_; }
    QToolBar *toolbar() const { return toolbar_; }
    // Pixels per twip of the window's screen.
    double pixelsPerTwip() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void optionsChanged();
    void placeToolRows();
    void placeImage(double top, double left, double height, double width);
    QString snapshotFolder() const;

    bool opened_ = false;
    bool preview_ = false;
    SnapLayout layout_;
    QImage picture_;  // the picture holder: the bitmap at its own size
    QPixmap paper_;   // the white page
    std::unique_ptr<QPrinter> printer_;
    QWidget *top_;     // the tool rows
    QWidget *options_; // the preview's row
    QToolBar *toolbar_;
    QComboBox *cmbPagePos_;
    QCheckBox *cKFit_;
    QCheckBox *ckRatio_;
    QCheckBox *cKprvCent_;
    QLabel *ImgSnap_;
    QLabel *picPreview_;
};
