#pragma once

#include <QDialog>
#include <QPair>
#include <QString>

struct BookingLabel;
class ColorSwatchButton;
class QLineEdit;

// Name and colour of a booking label.
class LabelDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LabelDialog(const BookingLabel *label, QWidget *parent = nullptr);

    // The trimmed name and the colour as "#rrggbb".
    QPair<QString, QString> labelData() const;

private:
    QLineEdit *m_name = nullptr;
    ColorSwatchButton *m_color = nullptr;
};
