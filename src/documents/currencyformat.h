#pragma once

#include <QString>
#include <QVariantMap>

class DataStore;

// The one amount formatter of the program: 1234.5 -> "1.234,50 €", built
// from the currency settings group. A small value; every window and
// document builds one from the model it shows, so the house's currency
// setting (and every change of it) reaches each amount.
class CurrencyFormat
{
public:
    CurrencyFormat();
    explicit CurrencyFormat(const QVariantMap &currencySettings);

    // The store's currency settings (a copy taken under its read lock); a
    // null store gives the defaults, EUR and "€".
    static CurrencyFormat fromDataStore(const DataStore *store);

    // Reads "currency" (only its leading code), "decimals",
    // "symbol_position" (0: symbol after the amount) and
    // "thousands_separator".
    void load(const QVariantMap &currencySettings);

    QString format(double amount) const;
    // This format's decimals, grouping and symbol position with the symbol
    // of another currency.
    QString formatWithCode(double amount, const QString &code) const;
    // "$" for USD and so on, case-insensitive; "€" for every code not known.
    static QString symbolForCode(const QString &code);

    QString symbol() const { return m_symbol; }
    QString code() const { return m_code; }
    int decimals() const { return m_decimals; }
    bool symbolAfter() const { return m_symbolAfter; }
    bool thousandsSeparator() const { return m_thousandsSeparator; }

    // Decimal places are kept within this range whatever the settings say.
    static constexpr int MaxDecimals = 10;

private:
    QString m_symbol;
    QString m_code;
    int m_decimals = 2;
    bool m_symbolAfter = true;
    bool m_thousandsSeparator = true;
};
