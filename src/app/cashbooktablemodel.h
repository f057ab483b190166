#pragma once

#include "model/cashbook.h"
#include "ui/linetablemodel.h"

#include <QDate>

// The cash book's list: the payments of a date range, one line per
// payment. Follows the model, so a payment booked or removed elsewhere
// shows at once, and the totals with it.
class CashBookTableModel : public LineTableModel
{
    Q_OBJECT

public:
    explicit CashBookTableModel(QObject *parent = nullptr);

    // Lists anew for this range, both days included.
    void setRange(const QDate &from, const QDate &to);
    // The rows and totals as the model gave them, for the sums and export.
    const CashBook::Result &result() const { return m_result; }

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &) const override { return Touch::everything(); }

private:
    QDate m_from;
    QDate m_to;
    mutable CashBook::Result m_result;
};
