#pragma once

#include "model/seasonalprice.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

// The form of one season of a room type. It refuses what is wrong while
// it is still open, so a refused entry keeps what was typed: its own checks
// first, then the check its caller set (overlaps with the other seasons).
class SeasonDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the check's messages itself, with the given widget as parent.
    using Check = std::function<bool(const SeasonalPrice &season, QWidget *messageParent)>;

    // A null season starts from the defaults.
    explicit SeasonDialog(const SeasonalPrice *season, QWidget *parent = nullptr);

    void setCheck(Check check) { m_check = std::move(check); }
    // After acceptance it holds the entered values.
    SeasonalPrice season() const { return m_season; }

public slots:
    void onAccept();

private:
    friend class TestSeasonDialog;

    void setupUi();
    bool validate();
    SeasonalPrice entered() const;

    SeasonalPrice m_season;
    bool m_editing = false;
    Check m_check;

    QLineEdit *m_nameEdit = nullptr;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QDoubleSpinBox *m_priceSpin = nullptr;
    QDoubleSpinBox *m_weekendPriceSpin = nullptr;
    QSpinBox *m_minNightsSpin = nullptr;
    QLineEdit *m_notesEdit = nullptr;
};
