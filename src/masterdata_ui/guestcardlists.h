#pragma once

#include "ui/linetablemodel.h"

// The guest card's notes, newest first, one line per note. Follows the
// model, so a note added elsewhere (the REST API, undo) shows at once.
class GuestNotesModel : public LineTableModel
{
    Q_OBJECT

public:
    explicit GuestNotesModel(QObject *parent = nullptr);

    // Lists the notes of this guest; 0 lists none.
    void setGuest(int guestId);

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;

private:
    int m_guestId = 0;
};

// The guest card's history: bookings, their invoices and letters, newest
// first, optionally of one kind. Lines are keyed by the kind and the
// record's id, so a change to one booking or invoice tells its line only.
class GuestHistoryModel : public LineTableModel
{
    Q_OBJECT

public:
    // The kinds in the order of the filter's choices after "Alle".
    enum Kind { AllKinds = 0, Bookings, Invoices, Letters };

    explicit GuestHistoryModel(QObject *parent = nullptr);

    void setGuest(int guestId, int kind);

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &change) const override;

private:
    int m_guestId = 0;
    int m_kind = AllKinds;
};
