#pragma once

#include "model/fieldtable.h"

#include <QDate>
#include <QString>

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

template<> struct FieldTable<SeasonalPrice> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &SeasonalPrice::id),
        Fields::plain("room_type_id", &SeasonalPrice::room_type_id),
        Fields::plain("name", &SeasonalPrice::name),
        Fields::date("start_date", &SeasonalPrice::start_date),
        Fields::date("end_date", &SeasonalPrice::end_date),
        Fields::moneyText("price", &SeasonalPrice::price),
        Fields::moneyText("weekend_price", &SeasonalPrice::weekend_price),
        Fields::plain("min_nights", &SeasonalPrice::min_nights),
        Fields::plain("notes", &SeasonalPrice::notes),
        Fields::plain("is_active", &SeasonalPrice::is_active));
};
