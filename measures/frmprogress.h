#pragma once

#include <QWidget>

class QProgressBar;

// The small window with one progress bar that the measures window shows
// while it computes the measures of an analysis: a tool window of the
// measures window, in front of it and never above other programs' windows.
// It has no texts and no buttons; the measures window makes a new one for
// each fill, drives it and closes it.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    explicit frmProgress(QWidget *parent = nullptr);

    void SetMin(int value);
    void SetMax(int value);
    void Setvalue(int value);

    QProgressBar *bar() const { return Pbar_; }

    // Nothing of its own to translate.
    Q_INVOKABLE void translate() {}

private:
    QProgressBar *Pbar_;
};
