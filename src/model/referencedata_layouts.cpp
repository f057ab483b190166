// Letter layouts, document designs, seasonal prices and room-type updates.
#include "model/referencedata.h"
#include "model/datastore_lookup.h"
#include "model/recordids.h"
#include "model/stayrate.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// ----------------------------------------------------------- letter layouts

int ReferenceData::addLetterLayout(LetterLayout &layout)
{
    ChangeNotice notice(m_store, ModelChange::LetterLayout, ModelChange::Added);
    QWriteLocker locker(lock());
    layout.uid = RecordIds::take(d().next_id);
    if (layout.uid == 0)
        return 0; // no id left
    const QDateTime now = QDateTime::currentDateTime();
    if (!layout.created_at.isValid())
        layout.created_at = now;
    if (!layout.updated_at.isValid())
        layout.updated_at = now;
    d().letter_layouts.append(layout);
    return notice.added(layout.uid);
}

bool ReferenceData::updateLetterLayout(const LetterLayout &layout)
{
    ChangeNotice notice(m_store, ModelChange::LetterLayout, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().letter_layouts, &LetterLayout::uid, layout.uid);
    if (i < 0)
        return false;
    d().letter_layouts[i] = layout;
    d().letter_layouts[i].updated_at = QDateTime::currentDateTime();

    notice.add(layout.uid);
    return true;
}

bool ReferenceData::deleteLetterLayout(int uid)
{
    ChangeNotice notice(m_store, ModelChange::LetterLayout, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().letter_layouts, &LetterLayout::uid, uid);
    if (i < 0)
        return false;
    d().letter_layouts.removeAt(i);

    notice.add(uid);
    return true;
}

LetterLayout *ReferenceData::letterLayoutByUid(int uid)
{
    return find(d().letter_layouts, &LetterLayout::uid, uid);
}

const LetterLayout *ReferenceData::letterLayoutByUid(int uid) const
{
    return find(d().letter_layouts, &LetterLayout::uid, uid);
}

LetterLayout *ReferenceData::letterLayoutById(const QString &id)
{
    return find(d().letter_layouts, &LetterLayout::id, id);
}

const LetterLayout *ReferenceData::letterLayoutById(const QString &id) const
{
    return find(d().letter_layouts, &LetterLayout::id, id);
}

// --------------------------------------------------------- document designs

int ReferenceData::addDocumentTemplate(DocumentDesign &design)
{
    ChangeNotice notice(m_store, ModelChange::DocumentDesign, ModelChange::Added);
    QWriteLocker locker(lock());
    design.id = RecordIds::take(d().next_id);
    if (design.id == 0)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    if (!design.created_at.isValid())
        design.created_at = now;
    if (!design.updated_at.isValid())
        design.updated_at = now;
    // The first design is always the default one.
    if (design.is_default || d().document_defaults.isEmpty()) {
        for (DocumentDesign &other : d().document_defaults)
            other.is_default = false;
        design.is_default = true;
    }
    d().document_defaults.append(design);
    return notice.added(design.id);
}

bool ReferenceData::updateDocumentTemplate(const DocumentDesign &design)
{
    ChangeNotice notice(m_store, ModelChange::DocumentDesign, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().document_defaults, &DocumentDesign::id, design.id);
    if (i < 0)
        return false;
    const bool wasDefault = d().document_defaults.at(i).is_default;
    d().document_defaults[i] = design;
    d().document_defaults[i].updated_at = QDateTime::currentDateTime();
    if (design.is_default && !wasDefault) {
        for (int j = 0; j < d().document_defaults.size(); ++j) {
            if (j != i)
                d().document_defaults[j].is_default = false;
        }
    }

    notice.add(design.id);
    return true;
}

bool ReferenceData::deleteDocumentTemplate(int id)
{
    ChangeNotice notice(m_store, ModelChange::DocumentDesign, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().document_defaults, &DocumentDesign::id, id);
    if (i < 0)
        return false;
    const bool wasDefault = d().document_defaults.at(i).is_default;
    d().document_defaults.removeAt(i);
    if (wasDefault && !d().document_defaults.isEmpty())
        d().document_defaults.first().is_default = true;

    notice.add(id);
    return true;
}

DocumentDesign *ReferenceData::documentTemplateById(int id)
{
    return find(d().document_defaults, &DocumentDesign::id, id);
}

const DocumentDesign *ReferenceData::documentTemplateById(int id) const
{
    return find(d().document_defaults, &DocumentDesign::id, id);
}

DocumentDesign *ReferenceData::defaultDocumentTemplate()
{
    if (DocumentDesign *design = find(d().document_defaults, &DocumentDesign::is_default, true))
        return design;
    return d().document_defaults.isEmpty() ? nullptr : &d().document_defaults.first();
}

const DocumentDesign *ReferenceData::defaultDocumentTemplate() const
{
    if (const DocumentDesign *design = find(d().document_defaults, &DocumentDesign::is_default, true))
        return design;
    return d().document_defaults.isEmpty() ? nullptr : &d().document_defaults.first();
}

// ---------------------------------------------------------- seasonal prices

int ReferenceData::nextSeasonalPriceId() const
{
    QReadLocker locker(lock());
    int highest = 0;
    for (const SeasonalPrice &season : d().seasonal_prices)
        highest = std::max(highest, season.id);
    return highest + 1;
}

QList<SeasonalPrice> ReferenceData::seasonalPricesForRoomType(int roomTypeId) const
{
    QReadLocker locker(lock());
    QList<SeasonalPrice> result;
    for (const SeasonalPrice &season : d().seasonal_prices) {
        if (season.room_type_id == roomTypeId)
            result.append(season);
    }
    return result;
}

void ReferenceData::setSeasonalPricesForRoomType(int roomTypeId, const QList<SeasonalPrice> &prices)
{
    ChangeNotice notice(m_store, ModelChange::SeasonalPrice, ModelChange::Changed);
    QWriteLocker locker(lock());
    for (int i = int(d().seasonal_prices.size()) - 1; i >= 0; --i) {
        if (d().seasonal_prices.at(i).room_type_id == roomTypeId)
            d().seasonal_prices.removeAt(i);
    }
    d().seasonal_prices.append(prices);
    notice.commit();
}

QList<SeasonalPrice> ReferenceData::seasonalPrices() const
{
    QReadLocker locker(lock());
    return d().seasonal_prices;
}

void ReferenceData::setSeasonalPrices(const QList<SeasonalPrice> &prices)
{
    ChangeNotice notice(m_store, ModelChange::SeasonalPrice, ModelChange::Changed);
    QWriteLocker locker(lock());
    d().seasonal_prices = prices;
    notice.commit();
}

qint64 ReferenceData::stayRateCents(int roomId, const QDate &arrival, const QDate &departure) const
{
    QReadLocker locker(lock());
    const Room *room = roomById(roomId);
    const RoomType *type = room ? roomTypeById(room->room_type_id) : nullptr;
    if (!type)
        return 0;
    return StayRate::perNightCents(*type, d().seasonal_prices, arrival, departure);
}

// --------------------------------------------------------------- room types

bool ReferenceData::updateRoomType(const RoomType &roomType)
{
    ChangeNotice notice(m_store, ModelChange::RoomType, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().room_types, &RoomType::id, roomType.id);
    if (i < 0)
        return false;
    d().room_types[i] = roomType;

    notice.add(roomType.id);
    return true;
}
