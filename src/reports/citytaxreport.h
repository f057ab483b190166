#pragma once

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// The figures the city-tax report adds up for a set of stays.
struct CityTaxFigures {
    int bookings = 0;
    int nights = 0;
    int guests = 0; // booking-guest entries
    double cityTax = 0.0;
    double netLodging = 0.0;
    double grossLodging = 0.0;

    // City tax per night, 0 without nights.
    double perNight() const { return nights > 0 ? cityTax / nights : 0.0; }
    void add(const CityTaxFigures &part);
};

struct CityTaxPeriodRow : CityTaxFigures {
    QString label;
    QDate first;
    QDate last; // inclusive
};

// One city in one period; the row does not name the period.
struct CityTaxCityRow : CityTaxFigures {
    QString city;
};

struct CityTaxRows {
    QList<CityTaxPeriodRow> periods;
    // Period by period, cities by name within one.
    QList<CityTaxCityRow> cities;

    // The city rows are cut out of the periods: without periods there are none.
    bool isEmpty() const { return periods.isEmpty(); }
};

namespace CityTaxReport {

enum Grouping { Monthly = 0, Quarterly = 1, Yearly = 2 };

// Nothing while city tax is switched off. Otherwise the stays with a night
// in each period of the month (1..12) or the whole year (0); quarters are
// always the four of the year. Cancelled, cancelled-online and no-show
// stays count nowhere. Nights, city tax and revenue are the period's share
// of the stay, so the months add up to the year.
CityTaxRows calculate(const DataStore &store, int year, int month, int grouping);

// The periods added up.
CityTaxFigures total(const QList<CityTaxPeriodRow> &periods);

} // namespace CityTaxReport
