#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <vector>

class DataStore;

// What the global search looks through: one entry per guest, booking,
// room and invoice with the texts its result row shows, and the compared
// texts of all entries prepared once (lower-cased where the comparison
// ignores case, each text closed by a separator no term holds), one entry's
// after the other in one text: a search is one pass of a string matcher.
class GlobalSearchIndex
{
public:
    enum Kind { GuestHit = 0, BookingHit = 1, RoomHit = 2, InvoiceHit = 3, KindCount = 4 };

    struct Entry {
        int kind = GuestHit;
        int id = 0;
        QString idText;   // the id as the "ID" column shows it
        QString title;
        QString subtitle;
        QString details;
        QString dateText;
        // Bookings and invoices: their state and its colour (invalid: the
        // default); rooms: the building in `state`.
        QString state;
        QColor stateColor;
        double amount = 0.0; // booking total or invoice total, in euros
        QString due;         // invoices: due date, "dd.MM.yyyy"
    };

    // Prepares the entries from copies of the model's lists; `now` decides
    // which unpaid invoices are overdue.
    void build(const DataStore &store, const QDateTime &now);
    void clear()
    {
        m_entries.clear();
        m_text.clear();
        m_starts.clear();
        m_built = false;
        ++m_generation;
    }
    bool isBuilt() const { return m_built; }
    // Changes with every build, so that what callers derived from the
    // entries can tell it is out of date.
    int generation() const { return m_generation; }

    // The term as the search field gives it: trimmed and lower-cased here.
    static QString normalisedTerm(const QString &text);
    // Positions of the entries that hold the (normalised) term, in the
    // order guests, bookings, rooms, invoices, each in model order. An
    // empty term finds nothing.
    QList<int> search(const QString &term) const;

    const Entry &entry(int position) const { return m_entries.at(position); }
    int size() const { return int(m_entries.size()); }

private:
    QList<Entry> m_entries;
    QString m_text;                  // every entry's compared texts, in entry order
    std::vector<qsizetype> m_starts; // where each entry's begin in m_text
    bool m_built = false;
    int m_generation = 0;
};
