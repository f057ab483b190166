#pragma once

#include "api/apimessage.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <limits>

// A request value refused before anything is stored: the field it names
// and the English reason.
struct InputRefusal
{
    int status = 0; // 0: none
    QString field;
    QString message;

    explicit operator bool() const { return status != 0; }
    // The error envelope with a "field" member beside "error".
    ApiResponse response() const;

    static InputRefusal invalid(const QString &field, const QString &reason);
    // A refusal whose text is fixed elsewhere, still naming the field.
    static InputRefusal withText(int status, const QString &field, const QString &message);
};

// Reads the members of a JSON body by their type. A member that is absent
// or null is "not given" and leaves the field alone; one of the wrong type
// or out of range is refused, and the first refusal is kept (the later
// reads do nothing).
class BodyInput
{
public:
    explicit BodyInput(const QJsonObject &body) : m_body(body) {}

    // The most a payment or a refund in one call may move, in euros.
    static constexpr double MaxEuros = 1000000.0;

    // Present with a value other than null.
    bool given(const QString &key) const;
    const QJsonObject &body() const { return m_body; }

    void wholeNumber(const QString &key, int &field, int min = 0,
                     int max = std::numeric_limits<int>::max());
    // A finite number from min to max.
    void number(const QString &key, double &field, double min, double max);
    // Held to the key's TextLimits (model/textlimits.h); an e-mail must be an address and a
    // currency code three letters (stored in capitals).
    void text(const QString &key, QString &field);
    void flag(const QString &key, bool &field);
    // A list of texts each of which is one of `allowed`, kept once each in
    // the order given.
    void choices(const QString &key, QStringList &field, const QStringList &allowed);
    // One text of `allowed`, in any case, stored as `allowed` spells it. A
    // refusal says `refusalText` when one is given.
    void choice(const QString &key, QString &field, const QStringList &allowed, const QString &refusalText = {});
    // A list of `min` to `max` entries of any kind; `refusalText` as above.
    void list(const QString &key, QJsonArray &field, int min, int max, const QString &refusalText = {});
    // ISO 8601 date-time text; empty text is refused as well.
    void dateTime(const QString &key, QDateTime &field);
    // ISO 8601 date text; null or empty text clears the field.
    void date(const QString &key, QDate &field);

    void refuse(const InputRefusal &refusal);
    const InputRefusal &refusal() const { return m_refusal; }
    bool failed() const { return bool(m_refusal); }

    // For the tests that hold the route table to its schemas: while a list
    // is set, the key of every member of a body or parameter of a query
    // asked for is added to it.
    static void recordReads(QStringList *keys);
    static void noteRead(const QString &key);

private:
    const QJsonObject m_body;
    InputRefusal m_refusal;
};

// Filter and id parameters of a query. An absent or empty parameter is
// "not given"; anything else must be what the parameter takes.
class QueryInput
{
public:
    explicit QueryInput(const QMap<QString, QString> &query) : m_query(query) {}

    // Held to the key's TextLimits like a body's text.
    void text(const QString &key, QString &field);
    // Decimal digits only, in int range; 0 when not given.
    void id(const QString &key, int &field);
    // A page number or size: a decimal whole number, text that is none
    // counting as 0; `field` stays when not given.
    void count(const QString &key, int &field);
    // An ISO 8601 date (YYYY-MM-DD); invalid when not given.
    void date(const QString &key, QDate &field);

    const InputRefusal &refusal() const { return m_refusal; }
    bool failed() const { return bool(m_refusal); }

private:
    void refuse(const InputRefusal &refusal);

    const QMap<QString, QString> m_query;
    InputRefusal m_refusal;
};
