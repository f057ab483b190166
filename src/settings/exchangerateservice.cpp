/*
 * Keeps a table of currency rates, each stated as units per one unit of the base currency, and
 * converts and formats amounts with it. The table starts from built-in rates and is replaced whole
 * by loadFromSettings, which the session calls for each new model. A fetch runs from fetchRates
 * through onReplyFinished to parseRatesXml, which writes the rows through setRate; the outcome
 * arrives as ratesUpdated or fetchFailed. Fetched rates live only in this table until the result
 * of saveToSettings is stored, because the next load clears them.
 */
#include "settings/exchangerateservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

const char *const ExchangeRateService::DefaultFeedUrl =
    "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";

namespace {

struct BuiltIn
{
    const char *code;
    const char *name;
    const char *symbol;
    double rate;
};

// Rates are units per euro, so they fit only a table whose base is EUR. Codes and names are read
// as Latin-1 and symbols as UTF-8, so a non-ASCII character belongs in the symbol column only.
const BuiltIn BuiltInCurrencies[] = {
    { "EUR", "Euro", "€", 1.0 },
    { "USD", "US Dollar", "$", 1.08 },
    { "GBP", "British Pound", "£", 0.85 },
    { "CHF", "Swiss Franc", "Fr.", 0.94 },
    { "PLN", "Polish Zloty", "zł", 4.32 },
    { "CZK", "Czech Koruna", "Kč", 25.1 },
    { "SEK", "Swedish Krona", "kr", 11.5 },
    { "NOK", "Norwegian Krone", "kr", 11.8 },
    { "DKK", "Danish Krone", "kr", 7.46 },
    { "HUF", "Hungarian Forint", "Ft", 392.0 },
    { "RON", "Romanian Leu", "lei", 4.97 },
    { "BGN", "Bulgarian Lev", "лв", 1.96 },
    { "HRK", "Croatian Kuna", "kn", 7.53 },
};

// Marks a reply stopped for its size.
const char *const kTooLarge = "quelmontTooLarge";

// Index 0 with suffix "code" gives "rate_0_code". Saving and loading both build their keys here,
// so a change of the pattern makes stored rates unreadable.
QString rateKey(int index, const char *suffix)
{
    return QStringLiteral("rate_%1_").arg(index) + QLatin1String(suffix);
}

struct FeedRate
{
    QString code;
    double rate;
    QDate day;
};

} // namespace

ExchangeRateService::ExchangeRateService(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    for (const CurrencyRate &row : defaultCurrencies())
        m_rates.insert(row.code, row);
}

QList<CurrencyRate> ExchangeRateService::defaultCurrencies()
{
    QList<CurrencyRate> rows;
    const QDate today = QDate::currentDate();
    for (const BuiltIn &b : BuiltInCurrencies) {
        CurrencyRate row;
        row.code = QLatin1String(b.code);
        row.name = QLatin1String(b.name);
        row.symbol = QString::fromUtf8(b.symbol);
        row.rate = b.rate;
        row.date = today;
        rows << row;
    }
    return rows;
}

// An unknown code serves as its own name and symbol, so a caller gets something to show for any
// code. The rate is not set in that case; callers that keep the row fill it in themselves.
CurrencyRate ExchangeRateService::currencyInfo(const QString &code)
{
    const QString upper = code.toUpper();
    for (const CurrencyRate &row : defaultCurrencies()) {
        if (row.code == upper)
            return row;
    }
    CurrencyRate row;
    row.code = upper;
    row.name = upper;
    row.symbol = upper;
    row.date = QDate::currentDate();
    return row;
}

void ExchangeRateService::setBaseCurrency(const QString &code)
{
    const QString newBase = code.toUpper();
    if (newBase == m_baseCurrency)
        return;
    const auto it = m_rates.constFind(newBase);
    // Copied out of the table, since the loop below also divides the new base's own row. A missing
    // code yields 0 and so skips the division.
    const double factor = it != m_rates.constEnd() ? it->rate : 0.0;
    if (factor > 0.0) {
        // Re-express every rate against the new base; the old base, which
        // had rate 1, keeps its place in the table at 1 / factor.
        if (!m_rates.contains(m_baseCurrency)) {
            CurrencyRate oldBase = currencyInfo(m_baseCurrency);
            oldBase.rate = 1.0;
            m_rates.insert(oldBase.code, oldBase);
        }
        // From EUR to USD at 1.08: EUR becomes 1 / 1.08 = 0.926, GBP 0.85 / 1.08 = 0.787 and USD
        // 1.0.
        for (CurrencyRate &row : m_rates)
            row.rate /= factor;
    }
    m_baseCurrency = newBase;
    // Checked first because operator[] would otherwise add an empty row for a base the table does
    // not hold.
    if (m_rates.contains(newBase))
        m_rates[newBase].rate = 1.0;
}

// Replaces the whole row but keeps the name and symbol it already had. The base currency is pinned
// to 1.0 whatever rate is passed, as the other rates are stated against it.
void ExchangeRateService::setRate(const QString &code, double rate, const QDate &date)
{
    const QString upper = code.toUpper();
    CurrencyRate row;
    const auto it = m_rates.constFind(upper);
    if (it != m_rates.constEnd()) {
        row.name = it->name;
        row.symbol = it->symbol;
    } else {
        const CurrencyRate info = currencyInfo(upper);
        row.name = info.name;
        row.symbol = info.symbol;
    }
    row.code = upper;
    row.rate = upper == m_baseCurrency ? 1.0 : rate;
    row.date = date;
    // A rate set here counts as entered by hand; parseRatesXml raises the flag again after each
    // call.
    row.autoUpdated = false;
    m_rates.insert(upper, row);
}

double ExchangeRateService::rate(const QString &code) const
{
    const QString upper = code.toUpper();
    if (upper == m_baseCurrency)
        return 1.0;
    const auto it = m_rates.constFind(upper);
    // An unknown code yields 1.0, the same as the base; hasCurrency tells the two apart.
    return it != m_rates.constEnd() ? it->rate : 1.0;
}

bool ExchangeRateService::hasCurrency(const QString &code) const
{
    const QString upper = code.toUpper();
    return upper == m_baseCurrency || m_rates.contains(upper);
}

void ExchangeRateService::removeCurrency(const QString &code)
{
    const QString upper = code.toUpper();
    // The base stays, as every other rate is relative to it.
    if (upper != m_baseCurrency)
        m_rates.remove(upper);
}

double ExchangeRateService::convert(double amount, const QString &fromCode, const QString &toCode) const
{
    // Returned untouched, so no rounding creeps in and no rate is needed.
    if (fromCode.toUpper() == toCode.toUpper())
        return amount;
    const double fromRate = rate(fromCode);
    const double toRate = rate(toCode);
    // Guards the division; with a zero or negative rate on either side the amount comes back
    // unconverted.
    if (fromRate <= 0.0 || toRate <= 0.0)
        return amount;
    // Goes through the base: 100 USD to GBP at 1.08 and 0.85 is 0.85 / 1.08 * 100 = 78.70.
    return (toRate / fromRate) * amount;
}

double ExchangeRateService::convertToBase(double amount, const QString &fromCode) const
{
    return convert(amount, fromCode, m_baseCurrency);
}

double ExchangeRateService::convertFromBase(double amount, const QString &toCode) const
{
    return convert(amount, m_baseCurrency, toCode);
}

QList<CurrencyRate> ExchangeRateService::allRates() const
{
    return m_rates.values();
}

QStringList ExchangeRateService::availableCurrencies() const
{
    // The base comes first and is listed even when it has no row of its own; other currencies need
    // a positive rate to appear.
    QStringList codes { m_baseCurrency };
    for (const CurrencyRate &row : m_rates) {
        if (row.code != m_baseCurrency && row.rate > 0.0 && !codes.contains(row.code))
            codes << row.code;
    }
    return codes;
}

QString ExchangeRateService::currencyName(const QString &code) const
{
    const auto it = m_rates.constFind(code.toUpper());
    return it != m_rates.constEnd() ? it->name : currencyInfo(code).name;
}

QString ExchangeRateService::currencySymbol(const QString &code) const
{
    const auto it = m_rates.constFind(code.toUpper());
    return it != m_rates.constEnd() ? it->symbol : currencyInfo(code).symbol;
}

// Formats with a dot between thousands and a decimal comma, whatever the system locale:
// 1234567.891 EUR with 2 decimals gives "1.234.567,89 €". The symbol comes from the built-in list,
// not from the rate table.
QString ExchangeRateService::formatAmount(double amount, const QString &code, int decimals)
{
    const QString fixed = QString::number(amount, 'f', qMax(0, decimals));
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString integerPart = point < 0 ? fixed : fixed.left(point);
    const QString fraction = point < 0 ? QString() : QLatin1Char(',') + fixed.mid(point + 1);

    // The sign is taken off before grouping; otherwise "-123" would count as four characters and
    // become "-.123".
    const bool negative = integerPart.startsWith(QLatin1Char('-'));
    QString digits = negative ? integerPart.mid(1) : integerPart;
    // Runs from the right so that the positions still to come stay valid: "1234567" gets a dot at
    // 4, then at 1.
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, QLatin1Char('.'));
    integerPart = negative ? QLatin1Char('-') + digits : digits;

    return integerPart + fraction + QLatin1Char(' ') + currencyInfo(code).symbol;
}

// Names and symbols are not stored; loadFromSettings looks them up again by code. The rows are
// numbered from 0 without gaps, and rate_count tells the reader where to stop.
QVariantMap ExchangeRateService::saveToSettings() const
{
    QVariantMap settings;
    settings.insert(QStringLiteral("base_currency"), m_baseCurrency);
    int index = 0;
    for (const CurrencyRate &row : m_rates) {
        settings.insert(rateKey(index, "code"), row.code);
        settings.insert(rateKey(index, "value"), row.rate);
        settings.insert(rateKey(index, "date"),
                        row.date.isValid() ? row.date.toString(Qt::ISODate) : QString());
        settings.insert(rateKey(index, "auto"), row.autoUpdated);
        ++index;
    }
    settings.insert(QStringLiteral("rate_count"), index);
    return settings;
}

void ExchangeRateService::loadFromSettings(const QVariantMap &settings)
{
    m_baseCurrency = settings.value(QStringLiteral("base_currency"), QStringLiteral("EUR")).toString().toUpper();
    // The built-in rates go too: settings without a rate_count leave an empty table, with EUR as
    // the base where none is stored.
    m_rates.clear();
    const int count = settings.value(QStringLiteral("rate_count"), 0).toInt();
    for (int i = 0; i < count; ++i) {
        const QString code = settings.value(rateKey(i, "code")).toString().toUpper();
        if (code.isEmpty())
            continue;
        CurrencyRate row = currencyInfo(code);
        row.rate = settings.value(rateKey(i, "value"), 1.0).toDouble();
        const QDate date = QDate::fromString(settings.value(rateKey(i, "date")).toString(), Qt::ISODate);
        // A missing or unreadable date becomes today, so a loaded row has a valid one.
        row.date = date.isValid() ? date : QDate::currentDate();
        row.autoUpdated = settings.value(rateKey(i, "auto"), false).toBool();
        m_rates.insert(code, row);
    }
    if (m_rates.contains(m_baseCurrency))
        m_rates[m_baseCurrency].rate = 1.0;
}

// Returns at once; the result follows by signal. A call while another fetch runs is dropped
// without a signal of its own.
void ExchangeRateService::fetchRates(const QString &url)
{
    if (m_fetchInProgress)
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);

    QNetworkRequest request(QUrl(url.isEmpty() ? QString::fromLatin1(DefaultFeedUrl) : url));
    request.setRawHeader("User-Agent", "Quelmont/1.0 (ExchangeRateService)");
    request.setRawHeader("Accept", "application/xml, text/xml");
    request.setTransferTimeout(m_timeoutMs);

    QNetworkReply *reply = m_network->get(request);
    m_fetchInProgress = true;
    // Stopped as soon as the stated or the received size passes the cap, so
    // a hostile server cannot fill the memory.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // An unknown total is reported as -1 and never passes the cap. The property is set before
        // abort(), which makes the reply finish, so that onReplyFinished can tell this stop from a
        // network error.
        if ((received > MaxReplyBytes || total > MaxReplyBytes) && !reply->property(kTooLarge).toBool()) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void ExchangeRateService::onReplyFinished(QNetworkReply *reply)
{
    // Cleared before any signal goes out, so a receiver can start the next fetch straight away.
    m_fetchInProgress = false;
    if (!reply)
        return;
    // Deferred, because this runs inside a signal of the reply itself.
    reply->deleteLater();

    // Tested before error(): an aborted reply also carries an error, whose text would hide the
    // real reason. The byte count catches a body that grew past the cap without being stopped on
    // the way.
    if (reply->property(kTooLarge).toBool() || reply->bytesAvailable() > MaxReplyBytes) {
        emit fetchFailed(QStringLiteral("Die Antwort des Kursservers ist zu groß (mehr als %1 KB).")
                             .arg(MaxReplyBytes / 1024));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit fetchFailed(reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        emit fetchFailed(QStringLiteral("Leere Antwort vom EZB-Server"));
        return;
    }
    QDate referenceDate;
    QString error;
    const int count = parseRatesXml(body, &referenceDate, &error);
    if (count > 0)
        emit ratesUpdated(count, referenceDate);
    else
        emit fetchFailed(error.isEmpty() ? QStringLiteral("Unbekannter Parser-Fehler") : error);
}

// Reads the whole feed into a list before touching the table, since the row needed for a base
// other than EUR may come after others. Returns the number of feed rows applied, or 0 on failure.
// A document without usable rows gives 0 and leaves errorText alone, and onReplyFinished then uses
// its general message.
int ExchangeRateService::parseRatesXml(const QByteArray &xml, QDate *referenceDate, QString *errorText)
{
    QXmlStreamReader reader(xml);
    QString dayText;
    QList<FeedRate> feed;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("Cube"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // The element with the day encloses the currency rows, so its date holds for those that
        // follow until another day appears.
        if (attributes.hasAttribute(QLatin1String("time"))) {
            dayText = attributes.value(QLatin1String("time")).toString();
            continue;
        }
        if (!attributes.hasAttribute(QLatin1String("currency")))
            continue;
        const QString code = attributes.value(QLatin1String("currency")).toString().toUpper();
        bool ok = false;
        // QString::toDouble reads the C locale: a decimal point, no grouping.
        const double value = attributes.value(QLatin1String("rate")).toString().toDouble(&ok);
        // EUR is the unit the feed quotes in; its row is derived further down when another base
        // needs it.
        if (!ok || code.isEmpty() || code == QLatin1String("EUR"))
            continue;
        const QDate parsed = QDate::fromString(dayText, Qt::ISODate);
        if (!dayText.isEmpty() && referenceDate)
            *referenceDate = parsed;
        feed.append({ code, value, parsed.isValid() ? parsed : QDate::currentDate() });
    }

    // The feed quotes units per euro. With another base the rates are
    // re-expressed through the feed's own rate for that base.
    double scale = 1.0;
    bool applicable = true;
    if (m_baseCurrency != QLatin1String("EUR")) {
        applicable = false;
        for (const FeedRate &f : std::as_const(feed)) {
            if (f.code == m_baseCurrency && f.rate > 0.0) {
                // With base USD at 1.08, GBP 0.85 is stored as 0.85 / 1.08 = 0.787.
                scale = f.rate;
                applicable = true;
            }
        }
    }
    int count = 0;
    if (applicable) {
        for (const FeedRate &f : std::as_const(feed)) {
            setRate(f.code, f.rate / scale, f.day);
            // Has to follow setRate, which resets the flag.
            m_rates[f.code].autoUpdated = true;
            ++count;
        }
        // The euro has no row in the list, so its rate is the inverse of the scale: 1 / 1.08 =
        // 0.926 for base USD. It is not included in the count.
        if (count > 0 && m_baseCurrency != QLatin1String("EUR")) {
            setRate(QStringLiteral("EUR"), 1.0 / scale, feed.constFirst().day);
            m_rates[QStringLiteral("EUR")].autoUpdated = true;
        }
    }

    if (reader.hasError()) {
        if (errorText)
            *errorText = QStringLiteral("XML-Parse-Fehler: ") + reader.errorString();
        return 0;
    }
    // Without a rate for the base the feed cannot be re-expressed, so none of its rows were
    // applied.
    if (!applicable && !feed.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("Kein Kurs für die Basiswährung %1 im Kursdokument").arg(m_baseCurrency);
        return 0;
    }
    return count;
}
