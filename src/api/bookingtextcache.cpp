/*
 * Writes a page of bookings in three steps: take the kept entries under the lock, compare and
 * write the rows without it, then lock again to store the new texts. Entries are shared and const,
 * so one taken in the first step stays valid when another thread replaces it or clears the table.
 */
#include "api/bookingtextcache.h"

#include "api/jsontext.h"

namespace {

bool sameRow(const ResourceJson::BookingRow &a, const ResourceJson::BookingRow &b)
{
    return a.hasGuest == b.hasGuest && a.guest == b.guest && a.hasRoom == b.hasRoom && a.roomId == b.roomId && a.roomName == b.roomName
           && a.booking == b.booking;
}

} // namespace

void BookingTextCache::append(JsonText &out, const QList<ResourceJson::BookingRow> &rows,
                              const QByteArray &linkBase)
{
    QList<std::shared_ptr<const Entry>> kept;
    kept.reserve(rows.size());
    {
        QMutexLocker locker(&m_mutex);
        for (const ResourceJson::BookingRow &row : rows)
            kept.append(m_entries.value(row.booking.id));
    }
    QList<std::shared_ptr<const Entry>> written;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out.raw(',');
        const ResourceJson::BookingRow &row = rows.at(i);
        const std::shared_ptr<const Entry> &entry = kept.at(i);
        if (entry && entry->linkBase == linkBase && sameRow(entry->row, row)) {
            out.raw(entry->text.constData(), entry->text.size());
            continue;
        }
        JsonText text(1024);
        ResourceJson::appendBookingText(text, row, linkBase);
        auto fresh = std::make_shared<Entry>(Entry{row, linkBase, text.take()});
        out.raw(fresh->text.constData(), fresh->text.size());
        written.append(std::move(fresh));
    }
    if (written.isEmpty())
        return;
    QMutexLocker locker(&m_mutex);
    // The table is emptied as a whole: with 4980 entries kept and 30 written, 5010 exceeds the
    // limit and just the 30 remain. Rewritten ids count as additions here too.
    if (m_entries.size() + written.size() > maxEntries)
        m_entries.clear();
    for (std::shared_ptr<const Entry> &entry : written)
        m_entries.insert(entry->row.booking.id, std::move(entry));
}
