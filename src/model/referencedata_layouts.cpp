// Letter layouts, document designs, seasonal prices and room-type updates.
#include "model/referencedata.h"
#include "model/recordwrites.h"
#include "model/stayrate.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using namespace RecordListOps;

// ----------------------------------------------------------- letter layouts

// Keyed by uid, so the shared writes by id do not fit.
int ReferenceData::addLetterLayout(LetterLayout &layout)
{
    return writeAdded(ModelChange::LetterLayout, [&] {
        // A uid set by the caller is overwritten. With no id left the caller's record keeps uid 0,
        // nothing is stored and 0 is returned.
        layout.uid = RecordIds::take(d().next_id);
        if (layout.uid == 0)
            return 0; // no id left
        // Stamped before the append, so the stored copy and the caller's record carry the same
        // values. The text id is not checked for duplicates.
        stampAdded(layout);
        d().letter_layouts.append(layout);
        return layout.uid;
    });
}

bool ReferenceData::updateLetterLayout(const LetterLayout &layout)
{
    return writeDone(ModelChange::LetterLayout, ModelChange::Changed, layout.uid, [&] {
        // The whole record is replaced, so fields the caller did not fill in are lost, created_at
        // included.
        LetterLayout *stored = find(d().letter_layouts, &LetterLayout::uid, layout.uid);
        if (stored) {
            *stored = layout;
            // Set after the assignment, which would otherwise overwrite it with the caller's older
            // time. The caller's own record is not changed.
            stored->updated_at = QDateTime::currentDateTime();
        }
        return stored != nullptr;
    });
}

bool ReferenceData::deleteLetterLayout(int uid)
{
    return writeDone(ModelChange::LetterLayout, ModelChange::Removed, uid, [&] {
        // indexOf gives a negative index for an unknown uid; then nothing is removed and the
        // result is false.
        const int i = indexOf(d().letter_layouts, &LetterLayout::uid, uid);
        if (i >= 0)
            d().letter_layouts.removeAt(i);
        return i >= 0;
    });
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
    return addTo(ModelChange::DocumentDesign, &ModelData::document_defaults, design,
                 [this](DocumentDesign &added) {
                     stampAdded(added);
                     // The first design is always the default one.
                     if (added.is_default || d().document_defaults.isEmpty()) {
                         // Clear first, then mark: the list does not hold the new design yet, so
                         // the one flag left set is the new one. For the first design there is
                         // nothing to clear.
                         clearDefaults(d().document_defaults);
                         added.is_default = true;
                     }
                 });
}

bool ReferenceData::updateDocumentTemplate(const DocumentDesign &design)
{
    return writeDone(ModelChange::DocumentDesign, ModelChange::Changed, design.id, [&] {
        QList<DocumentDesign> &designs = d().document_defaults;
        const int i = indexOf(designs, &DocumentDesign::id, design.id);
        if (i < 0)
            return false;
        // Must be read before the next line overwrites the stored record.
        const bool wasDefault = designs.at(i).is_default;
        designs[i] = design;
        designs[i].updated_at = QDateTime::currentDateTime();
        // Only a design that becomes the default has to clear the others. With A as default and B
        // saved as default, B was not default before, so A loses its flag; saving A again as
        // default skips the loop.
        if (design.is_default && !wasDefault) {
            for (int j = 0; j < designs.size(); ++j) {
                if (j != i)
                    designs[j].is_default = false;
            }
        }
        return true;
    });
}

bool ReferenceData::deleteDocumentTemplate(int id)
{
    // Any design may be deleted. keepADefault gets the removed record and the remaining list, so
    // the default can move on to another design.
    return removeFrom(ModelChange::DocumentDesign, &ModelData::document_defaults, id, Allow(),
                      [this](const DocumentDesign &removed) {
                          keepADefault(d().document_defaults, removed);
                      });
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
    // The marked design wins wherever it stands in the list. The first one stands in when no flag
    // is set, so null means that the list is empty.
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
    // Ids 3, 7 and 5 give 8, and an empty list gives 1. Nothing is reserved: a second call before
    // the new season is stored returns the same number, so a caller adding several must count on
    // from it.
    int highest = 0;
    for (const SeasonalPrice &season : d().seasonal_prices)
        highest = std::max(highest, season.id);
    return highest + 1;
}

QList<SeasonalPrice> ReferenceData::seasonalPricesForRoomType(int roomTypeId) const
{
    QReadLocker locker(lock());
    return recordsWith(d().seasonal_prices, &SeasonalPrice::room_type_id, roomTypeId);
}

void ReferenceData::setSeasonalPricesForRoomType(int roomTypeId, const QList<SeasonalPrice> &prices)
{
    ChangeNotice notice(m_store, ModelChange::SeasonalPrice, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    // Runs backwards because removeAt shifts the later entries down; going forwards would skip the
    // entry after each removed one.
    for (int i = int(d().seasonal_prices.size()) - 1; i >= 0; --i) {
        if (d().seasonal_prices.at(i).room_type_id == roomTypeId)
            d().seasonal_prices.removeAt(i);
    }
    // Stored as given: neither the ids nor room_type_id are set here, so the caller must fill in
    // both. An empty list just clears the seasons of this room type.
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
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    d().seasonal_prices = prices;
    notice.commit();
}

qint64 ReferenceData::stayRateCents(int roomId, const QDate &arrival, const QDate &departure) const
{
    // Held until the price is worked out, since room and type point straight into the model's
    // lists. An unknown room or room type ends in 0.
    QReadLocker locker(lock());
    const Room *room = roomById(roomId);
    const RoomType *type = room ? roomTypeById(room->room_type_id) : nullptr;
    if (!type)
        return 0;
    return StayRate::perNightCents(*type, d().seasonal_prices, arrival, departure);
}

bool ReferenceData::priceByRates(Booking &booking) const
{
    QReadLocker locker(lock());
    return priceByRatesNoLock(booking);
}

bool ReferenceData::priceByRatesNoLock(Booking &booking) const
{
    const Room *room = roomById(booking.room_id);
    const RoomType *type = room ? roomTypeById(room->room_type_id) : nullptr;
    if (!type)
        return false;
    // Only the dates count; the times of arrival and departure are dropped.
    const QList<NightRun> runs =
        StayRate::nightRuns(*type, d().seasonal_prices, booking.start_date.date(), booking.end_date.date());
    if (runs.isEmpty())
        return false;
    // The booking is first touched here, after every check, so each false return leaves it as it
    // was.
    booking.setNightRuns(runs);
    return true;
}

bool ReferenceData::pricedByRates(const Booking &booking) const
{
    QReadLocker locker(lock());
    return pricedByRatesNoLock(booking);
}

Booking ReferenceData::pricedStay(const Booking &booking) const
{
    // Works on a copy, so the stored booking never changes. When the rates cannot price the stay,
    // the copy comes back unpriced, which is why the result of priceByRates is not looked at.
    Booking priced = booking;
    if (booking.isUnpriced())
        priceByRates(priced);
    return priced;
}

bool ReferenceData::pricedByRatesNoLock(const Booking &booking) const
{
    // Prices a copy afresh and compares both the nightly price and the night-by-night list. A stay
    // the rates put at 100 a night but stored at 90 gives false, and so does one they cannot
    // price.
    Booking priced = booking;
    return priceByRatesNoLock(priced) && priced.price_per_night == booking.price_per_night
           && priced.night_prices == booking.night_prices;
}

// --------------------------------------------------------------- room types

bool ReferenceData::updateRoomType(const RoomType &roomType)
{
    // Writes only the room type itself; its seasons are in a list of their own and change through
    // setSeasonalPricesForRoomType.
    return updateIn(ModelChange::RoomType, &ModelData::room_types, roomType);
}
