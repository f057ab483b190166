#pragma once

#include <QDate>
#include <QString>

#include <tuple>

// Price of a room type for a season. Its id comes from the seasons' own
// numbering, not from the store's id counter. Prices are cents.
struct SeasonalPrice {
    int id = 0;
    int room_type_id = 0;
    QString name;
    QDate start_date;
    QDate end_date;
    qint64 price = 0;
    qint64 weekend_price = 0;
    int min_nights = 1;
    QString notes;
    bool is_active = true;
};

inline bool operator==(const SeasonalPrice &a, const SeasonalPrice &b)
{
    return std::tie(a.id, a.room_type_id, a.name, a.start_date, a.end_date, a.price,
                    a.weekend_price, a.min_nights, a.notes, a.is_active)
        == std::tie(b.id, b.room_type_id, b.name, b.start_date, b.end_date, b.price,
                    b.weekend_price, b.min_nights, b.notes, b.is_active);
}

inline bool operator!=(const SeasonalPrice &a, const SeasonalPrice &b)
{
    return !(a == b);
}
