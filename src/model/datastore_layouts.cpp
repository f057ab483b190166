// Letter layouts, document designs, seasonal prices and room-type updates.
#include "model/datastore.h"
#include "model/datastore_lookup.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// ----------------------------------------------------------- letter layouts

int DataStore::addLetterLayout(LetterLayout &layout)
{
    QWriteLocker locker(&m_lock);
    // Any uid the caller set is overwritten. The separate text field id stays as given and is what
    // letterLayoutById() searches for.
    layout.uid = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    // Only missing times are filled in, so a layout that already carries its dates keeps them.
    if (!layout.created_at.isValid())
        layout.created_at = now;
    if (!layout.updated_at.isValid())
        layout.updated_at = now;
    m_letterLayouts.append(layout);
    return layout.uid;
}

bool DataStore::updateLetterLayout(const LetterLayout &layout)
{
    QWriteLocker locker(&m_lock);
    // The uid is the key, so an update can change any other field, including the text id. An
    // unknown uid changes nothing and returns false.
    const int i = indexOf(m_letterLayouts, &LetterLayout::uid, layout.uid);
    if (i < 0)
        return false;
    m_letterLayouts[i] = layout;
    // Set after the assignment, which would otherwise overwrite it with the caller's time. The
    // caller's own object keeps its old time.
    m_letterLayouts[i].updated_at = QDateTime::currentDateTime();
    return true;
}

bool DataStore::deleteLetterLayout(int uid)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_letterLayouts, &LetterLayout::uid, uid);
    if (i < 0)
        return false;
    // Later entries move up by one, so pointers from earlier lookups must not be used any more.
    m_letterLayouts.removeAt(i);
    return true;
}

// Returns a pointer into the list, or null if nothing matches. No lock is taken, so the pointer is
// for short use only.
LetterLayout *DataStore::letterLayoutByUid(int uid)
{
    return find(m_letterLayouts, &LetterLayout::uid, uid);
}

const LetterLayout *DataStore::letterLayoutByUid(int uid) const
{
    return find(m_letterLayouts, &LetterLayout::uid, uid);
}

LetterLayout *DataStore::letterLayoutById(const QString &id)
{
    return find(m_letterLayouts, &LetterLayout::id, id);
}

const LetterLayout *DataStore::letterLayoutById(const QString &id) const
{
    return find(m_letterLayouts, &LetterLayout::id, id);
}

// --------------------------------------------------------- document designs

int DataStore::addDocumentTemplate(DocumentDesign &design)
{
    QWriteLocker locker(&m_lock);
    design.id = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    if (!design.created_at.isValid())
        design.created_at = now;
    if (!design.updated_at.isValid())
        design.updated_at = now;
    // The first design is always the default one.
    if (design.is_default || m_documentDesigns.isEmpty()) {
        // The flag is cleared on the stored designs before the new one is appended, which leaves
        // the new one as the only default.
        for (DocumentDesign &other : m_documentDesigns)
            other.is_default = false;
        design.is_default = true;
    }
    m_documentDesigns.append(design);
    return design.id;
}

bool DataStore::updateDocumentTemplate(const DocumentDesign &design)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_documentDesigns, &DocumentDesign::id, design.id);
    if (i < 0)
        return false;
    // Must be read before the next line replaces the stored design.
    const bool wasDefault = m_documentDesigns.at(i).is_default;
    m_documentDesigns[i] = design;
    m_documentDesigns[i].updated_at = QDateTime::currentDateTime();
    // The other flags need clearing only when this design newly becomes the default. If an update
    // takes the flag off the default design, no other is promoted here, and
    // defaultDocumentTemplate() falls back to the first in the list.
    if (design.is_default && !wasDefault) {
        for (int j = 0; j < m_documentDesigns.size(); ++j) {
            if (j != i)
                m_documentDesigns[j].is_default = false;
        }
    }
    return true;
}

bool DataStore::deleteDocumentTemplate(int id)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_documentDesigns, &DocumentDesign::id, id);
    if (i < 0)
        return false;
    const bool wasDefault = m_documentDesigns.at(i).is_default;
    m_documentDesigns.removeAt(i);
    // Passes the role on: with designs A (default), B and C, deleting A makes B the default.
    // Deleting the last design leaves no default.
    if (wasDefault && !m_documentDesigns.isEmpty())
        m_documentDesigns.first().is_default = true;
    return true;
}

DocumentDesign *DataStore::documentTemplateById(int id)
{
    return find(m_documentDesigns, &DocumentDesign::id, id);
}

const DocumentDesign *DataStore::documentTemplateById(int id) const
{
    return find(m_documentDesigns, &DocumentDesign::id, id);
}

// Prefers the flagged design, then the first in the list, and returns null only when there are no
// designs.
DocumentDesign *DataStore::defaultDocumentTemplate()
{
    if (DocumentDesign *design = find(m_documentDesigns, &DocumentDesign::is_default, true))
        return design;
    return m_documentDesigns.isEmpty() ? nullptr : &m_documentDesigns.first();
}

const DocumentDesign *DataStore::defaultDocumentTemplate() const
{
    if (const DocumentDesign *design = find(m_documentDesigns, &DocumentDesign::is_default, true))
        return design;
    return m_documentDesigns.isEmpty() ? nullptr : &m_documentDesigns.first();
}

// ---------------------------------------------------------- seasonal prices

int DataStore::nextSeasonalPriceId() const
{
    QReadLocker locker(&m_lock);
    // Seasonal prices are numbered on their own, not from m_nextId. Starting at 0 makes the first
    // id 1 for an empty list; with ids 3 and 7 the result is 8. Nothing is reserved, so a second
    // call before storing returns the same number.
    int highest = 0;
    for (const SeasonalPrice &season : m_seasonalPrices)
        highest = std::max(highest, season.id);
    return highest + 1;
}

QList<SeasonalPrice> DataStore::seasonalPricesForRoomType(int roomTypeId) const
{
    QReadLocker locker(&m_lock);
    QList<SeasonalPrice> result;
    for (const SeasonalPrice &season : m_seasonalPrices) {
        if (season.room_type_id == roomTypeId)
            result.append(season);
    }
    return result;
}

// Replaces the prices of one room type and keeps those of the others. An empty list simply removes
// them.
void DataStore::setSeasonalPricesForRoomType(int roomTypeId, const QList<SeasonalPrice> &prices)
{
    QWriteLocker locker(&m_lock);
    // Runs backwards, because removing an entry shifts only those behind it, which have already
    // been checked.
    for (int i = int(m_seasonalPrices.size()) - 1; i >= 0; --i) {
        if (m_seasonalPrices.at(i).room_type_id == roomTypeId)
            m_seasonalPrices.removeAt(i);
    }
    // Appended as given: room_type_id is not compared with roomTypeId, so the caller must set it
    // in each entry.
    m_seasonalPrices.append(prices);
}

QList<SeasonalPrice> DataStore::seasonalPrices() const
{
    QReadLocker locker(&m_lock);
    return m_seasonalPrices;
}

// Replaces the prices of all room types at once, unlike setSeasonalPricesForRoomType().
void DataStore::setSeasonalPrices(const QList<SeasonalPrice> &prices)
{
    QWriteLocker locker(&m_lock);
    m_seasonalPrices = prices;
}

// --------------------------------------------------------------- room types

bool DataStore::updateRoomType(const RoomType &roomType)
{
    QWriteLocker locker(&m_lock);
    // The id is the key and stays the same, so rooms and seasonal prices that refer to this type
    // by id still match after the update.
    const int i = indexOf(m_roomTypes, &RoomType::id, roomType.id);
    if (i < 0)
        return false;
    m_roomTypes[i] = roomType;
    return true;
}
