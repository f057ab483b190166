#pragma once

#include "api/apimessage.h"

#include <QDate>
#include <QDateTime>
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
    // ISO 8601 date-time text; empty text is refused as well.
    void dateTime(const QString &key, QDateTime &field);
    // ISO 8601 date text; null or empty text clears the field.
    void date(const QString &key, QDate &field);

    void refuse(const InputRefusal &refusal);
    const InputRefusal &refusal() const { return m_refusal; }
    bool failed() const { return bool(m_refusal); }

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

    QString text(const QString &key) const { return m_query.value(key); }
    // Decimal digits only, in int range; 0 when not given.
    void id(const QString &key, int &field);
    // An ISO 8601 date (YYYY-MM-DD); invalid when not given.
    void date(const QString &key, QDate &field);

    const InputRefusal &refusal() const { return m_refusal; }
    bool failed() const { return bool(m_refusal); }

private:
    const QMap<QString, QString> m_query;
    InputRefusal m_refusal;
};
