#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class DataStore;

// What the global search looks through: one entry per guest, booking,
// room and invoice. Building prepares only the compared texts of all
// entries (lower-cased where the comparison ignores case, each text closed
// by a separator no term holds), one entry's after the other in a few long
// texts: a search is one pass of a string matcher. The texts a result row
// shows are made from copies of the model's lists taken at the build, when
// an entry is first asked for.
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

    // The shown texts an entry holds, to read one without making the entry.
    enum Field { IdField, TitleField, SubtitleField, DetailsField, DateField, StateField, DueField };
    static const QString &field(const Entry &entry, Field field);

    GlobalSearchIndex();
    ~GlobalSearchIndex();
    GlobalSearchIndex(const GlobalSearchIndex &) = delete;
    GlobalSearchIndex &operator=(const GlobalSearchIndex &) = delete;

    // Prepares the entries from copies of the model's lists; `now` decides
    // which unpaid invoices are overdue.
    void build(const DataStore &store, const QDateTime &now);
    // build() in two steps: the copies of the model's lists (cheap) on the
    // model's thread, then the rest on any one thread, which alone may use
    // the index until it returns.
    void takeCopies(const DataStore &store, const QDateTime &now);
    void buildFromCopies();
    void clear();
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

    // The entry's shown texts, made on the first call for it and kept; for
    // the thread that built the index.
    const Entry &entry(int position) const;
    // One shown text of the entry; the entry is not made for it, so that
    // ordering all entries by a column stays cheap.
    QString text(int position, Field field) const;
    int id(int position) const;
    Kind kindOf(int position) const;
    // The positions [kindBegin, kindEnd) hold the entries of one kind.
    int kindBegin(Kind kind) const { return m_kindStarts[kind]; }
    int kindEnd(Kind kind) const { return m_kindStarts[kind + 1]; }
    int size() const { return m_kindStarts[KindCount]; }

private:
    struct Sources;
    // The compared texts of the entries [first, first + starts.size()).
    struct Part {
        int first = 0;
        QString text;
        std::vector<qsizetype> starts; // where each entry's texts begin in text
    };

    Entry make(int position, bool withAmount = true) const;
    double bookingTotal(int bookingId) const;
    void searchPart(const Part &part, const QString &term, QList<int> &hits) const;

    std::unique_ptr<const Sources> m_sources;
    std::unique_ptr<Sources> m_copies; // taken, not built yet
    int m_kindStarts[KindCount + 1] = {};
    std::vector<Part> m_parts;
    std::vector<int> m_ids; // each entry's record id
    mutable std::vector<std::unique_ptr<Entry>> m_made;
    bool m_built = false;
    int m_generation = 0;
};
