#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

struct CurrencyRate
{
    QString code;
    QString name;
    QString symbol;
    double rate = 1.0;
    QDate date;
    bool autoUpdated = false;
};

// The currency table of the business: the base currency and, for every
// other currency, how many units of it one unit of the base buys.
class ExchangeRateService : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 15000;
    // The feed is a few kilobytes; a reply past this is refused unread.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;
    static const char *const DefaultFeedUrl;

    explicit ExchangeRateService(QObject *parent = nullptr);

    static QList<CurrencyRate> defaultCurrencies();
    static CurrencyRate currencyInfo(const QString &code);

    QString baseCurrency() const { return m_baseCurrency; }
    // Rescales the table so that the new base has rate 1 and every other
    // rate is expressed against it.
    void setBaseCurrency(const QString &code);
    void setRate(const QString &code, double rate, const QDate &date = QDate::currentDate());
    double rate(const QString &code) const;
    bool hasCurrency(const QString &code) const;
    void removeCurrency(const QString &code);

    double convert(double amount, const QString &fromCode, const QString &toCode) const;
    double convertToBase(double amount, const QString &fromCode) const;
    double convertFromBase(double amount, const QString &toCode) const;

    QList<CurrencyRate> allRates() const;
    QStringList availableCurrencies() const;
    QString currencyName(const QString &code) const;
    QString currencySymbol(const QString &code) const;
    static QString formatAmount(double amount, const QString &code, int decimals = 2);

    QVariantMap saveToSettings() const;
    void loadFromSettings(const QVariantMap &settings);

    void fetchRates(const QString &url = QString());
    bool isFetching() const { return m_fetchInProgress; }
    // Transfer time-out of a fetch; tests shorten it.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int parseRatesXml(const QByteArray &xml, QDate *referenceDate, QString *errorText);

signals:
    void ratesUpdated(int currenciesUpdated, const QDate &referenceDate);
    void fetchFailed(const QString &errorMessage);

private slots:
    void onReplyFinished(QNetworkReply *reply);

private:
    QString m_baseCurrency = QStringLiteral("EUR");
    QMap<QString, CurrencyRate> m_rates;
    QNetworkAccessManager *m_network = nullptr;
    bool m_fetchInProgress = false;
    int m_timeoutMs = DefaultTimeoutMs;
};
