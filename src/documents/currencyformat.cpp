/*
 * Formats amounts with the symbol, decimals, grouping and symbol position taken from the currency
 * settings. load() turns the settings map into checked members, and format() and formatWithCode()
 * only read them. The symbol is looked up from the code, so a different code changes the sign but
 * does not convert the amount.
 */
#include "documents/currencyformat.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"

#include <QHash>

#include <algorithm>

namespace {

// "EUR (€)" -> "EUR", "USD Dollar" -> "USD", "" or "(€)" -> "EUR".
QString leadingCode(const QString &currencyText)
{
    // The cut at a bracket is trimmed again because "EUR (€)" leaves "EUR " with a blank. A
    // bracket in first place leaves nothing, which falls back to EUR.
    const QString text = currencyText.trimmed();
    QString code = text;
    const int paren = int(text.indexOf(QLatin1Char('(')));
    const int blank = int(text.indexOf(QLatin1Char(' ')));
    if (paren >= 0)
        code = text.left(paren).trimmed();
    else if (blank >= 0)
        code = text.left(blank).trimmed();
    return code.isEmpty() ? QStringLiteral("EUR") : code;
}

} // namespace

// Leaves code and symbol empty until load() runs.
CurrencyFormat::CurrencyFormat() = default;

CurrencyFormat::CurrencyFormat(const QVariantMap &currencySettings)
{
    load(currencySettings);
}

CurrencyFormat CurrencyFormat::fromDataStore(const DataStore *store)
{
    // An empty map goes through load() and picks up its defaults, so code and symbol are filled;
    // the default constructor would leave both empty.
    if (!store)
        return CurrencyFormat(QVariantMap());
    return CurrencyFormat(store->settings(ModelData::CurrencySettings));
}

void CurrencyFormat::load(const QVariantMap &settings)
{
    m_code = leadingCode(settings.value(QStringLiteral("currency"), QStringLiteral("EUR")).toString());
    m_symbol = symbolForCode(m_code);
    // Out-of-range values are pulled to the nearest limit: 12 becomes 10 and -1 becomes 0. Text
    // that is no number reads as 0 decimals.
    m_decimals = std::clamp(settings.value(QStringLiteral("decimals"), 2).toInt(), 0, MaxDecimals);
    // 0 puts the symbol behind the amount, another number puts it in front.
    m_symbolAfter = settings.value(QStringLiteral("symbol_position"), 0).toInt() == 0;
    m_thousandsSeparator = settings.value(QStringLiteral("thousands_separator"), true).toBool();
}

QString CurrencyFormat::format(double amount) const
{
    return formatWithCode(amount, m_code);
}

QString CurrencyFormat::formatWithCode(double amount, const QString &code) const
{
    const QString number = m_thousandsSeparator ? NumberText::format(amount, m_decimals)
                                                : NumberText::formatPlain(amount, m_decimals);
    // The sign comes from the code passed in, not from m_symbol. With USD, 1234.5 prints as
    // "1.234,50 $" where the house prints "1.234,50 €".
    const QString sign = symbolForCode(code);
    return m_symbolAfter ? number + QLatin1Char(' ') + sign : sign + QLatin1Char(' ') + number;
}

QString CurrencyFormat::symbolForCode(const QString &code)
{
    // Some codes share a sign, such as "kr" for SEK, NOK and DKK, so a symbol cannot be turned
    // back into its code.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("GBP"), QStringLiteral("£")},
        {QStringLiteral("CHF"), QStringLiteral("Fr.")},
        {QStringLiteral("PLN"), QStringLiteral("zł")},
        {QStringLiteral("CZK"), QStringLiteral("Kč")},
        {QStringLiteral("SEK"), QStringLiteral("kr")},
        {QStringLiteral("NOK"), QStringLiteral("kr")},
        {QStringLiteral("DKK"), QStringLiteral("kr")},
        {QStringLiteral("HUF"), QStringLiteral("Ft")},
        {QStringLiteral("RON"), QStringLiteral("lei")},
        {QStringLiteral("BGN"), QStringLiteral("лв")},
        {QStringLiteral("HRK"), QStringLiteral("kn")},
        {QStringLiteral("JPY"), QStringLiteral("¥")},
        {QStringLiteral("CNY"), QStringLiteral("¥")},
    };
    return symbols.value(code.toUpper(), QStringLiteral("€"));
}
