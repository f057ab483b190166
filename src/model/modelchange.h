#pragma once

#include <QList>
#include <QMetaType>

// What one committed operation of the model changed: the kind of record,
// how, and which ids. Bulk operations report once with every id. A change
// of kind All (a load or a model filled anew) carries no ids; a change of
// kind Settings carries the index of the settings group as its id.
struct ModelChange {
    enum Kind {
        All,
        Settings,
        Room,
        RoomType,
        Property,
        Guest,
        GuestGroup,
        GuestCommunication,
        GuestNote,
        BookingGuest,
        Booking,
        BookingLabel,
        BookingGroup,
        Payment,
        Service,
        Correspondence,
        Offer,
        Invoice,
        Confirmation,
        InvoiceTemplate,
        EmailTemplate,
        Package,
        VatRate,
        CityTax,
        Agent,
        PaymentMethod,
        LetterLayout,
        DocumentDesign,
        SeasonalPrice,
        PaymentPlan,
    };
    enum Action { Added, Changed, Removed };

    Kind kind = All;
    Action action = Changed;
    QList<int> ids;
    // Made by the model itself (defaults, repairs after a load), not by a
    // person: shown like any change, but nothing to save on its own.
    bool upkeep = false;

    bool touches(Kind k) const { return kind == k || kind == All; }
};

Q_DECLARE_METATYPE(ModelChange)
