#pragma once

#include "model/archivelist.h"
#include "ui/linetablemodel.h"

// The archive window's list: the finished bookings of a year and status,
// one line per booking, or one line that says there are none. Follows the
// model, so a booking checked out or cancelled elsewhere comes in.
class ArchiveTableModel : public LineTableModel
{
    Q_OBJECT

public:
    static constexpr int BookingIdRole = Qt::UserRole;

    explicit ArchiveTableModel(QObject *parent = nullptr);

    // Lists anew for this year and status (any when negative).
    void setChoice(int year, int status);
    // The rows as the model gave them, for the export.
    const QList<ArchiveList::Row> &rows() const { return m_rows; }
    // True while the list shows the line that says there is nothing.
    bool showsNothingLine() const { return m_rows.isEmpty() && rowCount() == 1; }

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &) const override { return Touch::everything(); }

private:
    int m_year = 0;
    int m_status = -1;
    mutable QList<ArchiveList::Row> m_rows;
};
