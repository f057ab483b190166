/*
 * Reads typed values from a JSON body or a query map and turns the first one that does not fit
 * into an error answer. Readers write the caller's field only after their checks, so a default put
 * there beforehand stands when a value is absent or refused. The first refusal makes later reads
 * return early, which lets a caller run its reads in a row, check failed() once and send
 * response(). QueryInput::count stands apart, as it refuses nothing. The recorder of asked keys is
 * shared by both classes and all threads.
 */
#include "api/requestinput.h"

#include "api/apienvelope.h"
#include "model/inputvalidators.h"
#include "model/textlimits.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Not owned. Appends and changes of the pointer both take the mutex, so once recordReads(nullptr)
// has returned no thread still appends and the list may be destroyed.
std::atomic<QStringList *> readsRecorded{nullptr};
QMutex readsMutex;

} // namespace

// Builds the usual error envelope, then parses it back to add the field, so the rest of the layout
// keeps coming from ApiEnvelope.
ApiResponse InputRefusal::response() const
{
    ApiResponse answer = ApiEnvelope::errorResponse(status, message);
    QJsonObject envelope = QJsonDocument::fromJson(answer.body).object();
    envelope.insert(QStringLiteral("field"), field);
    answer.body = ApiEnvelope::compact(envelope);
    return answer;
}

InputRefusal InputRefusal::invalid(const QString &field, const QString &reason)
{
    // The two-argument arg() replaces both places in one pass, so a "%2" inside `field` is not
    // filled in as well.
    return {400, field, QStringLiteral("Invalid %1: %2").arg(field, reason)};
}

InputRefusal InputRefusal::withText(int status, const QString &field, const QString &message)
{
    return {status, field, message};
}

void BodyInput::recordReads(QStringList *keys)
{
    QMutexLocker locker(&readsMutex);
    readsRecorded = keys;
}

void BodyInput::noteRead(const QString &key)
{
    // A cheap way out without the lock while nothing is recorded. The pointer is read again under
    // the lock, since recording may have ended in between.
    if (!readsRecorded.load(std::memory_order_relaxed))
        return;
    QMutexLocker locker(&readsMutex);
    if (QStringList *keys = readsRecorded.load())
        keys->append(key);
}

bool BodyInput::given(const QString &key) const
{
    noteRead(key);
    const auto it = m_body.constFind(key);
    return it != m_body.constEnd() && !it->isNull();
}

void BodyInput::refuse(const InputRefusal &refusal)
{
    if (!m_refusal)
        m_refusal = refusal;
}

void BodyInput::wholeNumber(const QString &key, int &field, int min, int max)
{
    // Noted before the early return, so keys asked for after a refusal are recorded too. given()
    // notes the key again, so the list can hold it twice.
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    const double d = value.toDouble();
    // JSON numbers are read as doubles: 3.0 passes as 3, while 3.5 and the text "3" are refused.
    if (!value.isDouble() || !std::isfinite(d) || std::floor(d) != d) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be a whole number")));
        return;
    }
    // Checked on the double, before the cast: converting a value outside int's range is undefined.
    if (d < min || d > max) {
        // With the default limits -1 gives "must be at least 0", while 3000000000 is told both
        // ends.
        const bool open = max == std::numeric_limits<int>::max();
        refuse(InputRefusal::invalid(
            key, open && d < min ? QStringLiteral("must be at least %1").arg(min)
                                 : QStringLiteral("must be from %1 to %2").arg(min).arg(max)));
        return;
    }
    field = int(d);
}

void BodyInput::number(const QString &key, double &field, double min, double max)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    const double d = value.toDouble();
    if (!value.isDouble() || !std::isfinite(d)) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be a number")));
        return;
    }
    if (d < min || d > max) {
        // The maximum is written without an exponent: 1000000 and not 1e+06.
        refuse(InputRefusal::invalid(key, QStringLiteral("must be from %1 to %2").arg(min).arg(max, 0, 'f', 0)));
        return;
    }
    field = d;
}

void BodyInput::text(const QString &key, QString &field)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    if (!value.isString()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be a text")));
        return;
    }
    const QString text = value.toString();
    if (const QString reason = TextLimits::refusal(key, text); !reason.isEmpty()) {
        refuse(InputRefusal::invalid(key, reason));
        return;
    }
    // The limits were checked on the text as sent; only now is it tidied. Any key ending in
    // currency_code is trimmed and put in capitals, an e-mail is trimmed, and other texts keep
    // their spaces.
    field = key.endsWith(QLatin1String("currency_code")) ? text.trimmed().toUpper()
            : key == QLatin1String("email")               ? text.trimmed()
                                                          : text;
}

void BodyInput::flag(const QString &key, bool &field)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    if (!value.isBool()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be true or false")));
        return;
    }
    field = value.toBool();
}

void BodyInput::choices(const QString &key, QStringList &field, const QStringList &allowed)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    if (!value.isArray()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be a list of texts")));
        return;
    }
    // Gathered apart, so a bad entry halfway through leaves `field` as it was. The texts b, a, b
    // give b, a; an empty list passes and empties `field`.
    QStringList taken;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString()) {
            refuse(InputRefusal::invalid(key, QStringLiteral("must be a list of texts")));
            return;
        }
        // The name sent is not echoed: it may be any length.
        if (!allowed.contains(element.toString())) {
            refuse(InputRefusal::invalid(key, QStringLiteral("must name only %1").arg(allowed.join(QLatin1String(", ")))));
            return;
        }
        if (!taken.contains(element.toString()))
            taken.append(element.toString());
    }
    field = taken;
}

void BodyInput::choice(const QString &key, QString &field, const QStringList &allowed, const QString &refusalText)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    const QString text = value.toString();
    const auto it = std::find_if(allowed.cbegin(), allowed.cend(), [&](const QString &name) {
        return name.compare(text, Qt::CaseInsensitive) == 0;
    });
    if (!value.isString() || it == allowed.cend()) {
        refuse(refusalText.isEmpty()
                   ? InputRefusal::invalid(key, QStringLiteral("must be one of %1").arg(allowed.join(QLatin1String(", "))))
                   : InputRefusal::withText(400, key, refusalText));
        return;
    }
    field = *it;
}

void BodyInput::list(const QString &key, QJsonArray &field, int min, int max, const QString &refusalText)
{
    noteRead(key);
    if (failed())
        return;
    const QJsonValue value = m_body.value(key);
    // There is no given() test here: an absent, null or wrongly typed member counts as -1 and is
    // refused even with `min` 0, where an empty list passes.
    const qsizetype count = value.isArray() ? value.toArray().size() : -1;
    if (count < min || count > max) {
        refuse(refusalText.isEmpty()
                   ? InputRefusal::invalid(key, QStringLiteral("must be a list of %1 to %2 entries").arg(min).arg(max))
                   : InputRefusal::withText(400, key, refusalText));
        return;
    }
    field = value.toArray();
}

void BodyInput::dateTime(const QString &key, QDateTime &field)
{
    noteRead(key);
    if (failed() || !given(key))
        return;
    const QJsonValue value = m_body.value(key);
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!value.isString() || !parsed.isValid()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be an ISO 8601 date-time (YYYY-MM-DDTHH:MM:SS)")));
        return;
    }
    field = parsed;
}

void BodyInput::date(const QString &key, QDate &field)
{
    noteRead(key);
    // Tests contains() and not given(), because null has a meaning here: an absent key keeps the
    // date, null or "" clears it, and other values must parse.
    if (failed() || !m_body.contains(key))
        return;
    const QJsonValue value = m_body.value(key);
    if (value.isNull() || (value.isString() && value.toString().isEmpty())) {
        field = QDate();
        return;
    }
    const QDate parsed = QDate::fromString(value.toString(), Qt::ISODate);
    if (!value.isString() || !parsed.isValid()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be an ISO 8601 date (YYYY-MM-DD)")));
        return;
    }
    field = parsed;
}

void QueryInput::refuse(const InputRefusal &refusal)
{
    if (!m_refusal)
        m_refusal = refusal;
}

void QueryInput::text(const QString &key, QString &field)
{
    BodyInput::noteRead(key);
    if (failed() || !m_query.contains(key))
        return;
    const QString value = m_query.value(key);
    if (const QString reason = TextLimits::refusal(key, value); !reason.isEmpty()) {
        refuse(InputRefusal::invalid(key, reason));
        return;
    }
    field = value;
}

void QueryInput::count(const QString &key, int &field)
{
    BodyInput::noteRead(key);
    if (!m_query.contains(key))
        return;
    bool ok = false;
    // Overflow counts as no number: "abc" and "99999999999" both give 0, but "-3" comes through as
    // -3.
    const int value = m_query.value(key).trimmed().toInt(&ok, 10);
    field = ok ? value : 0;
}

void QueryInput::id(const QString &key, int &field)
{
    BodyInput::noteRead(key);
    const QString value = m_query.value(key);
    if (failed() || value.isEmpty())
        return;
    // Ten characters hold the largest int, 2147483647. Signs and spaces fail the digit test;
    // 9999999999 passes it but fails toInt, so it is refused too.
    bool digits = value.size() <= 10;
    for (const QChar c : value)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const int number = digits ? value.toInt(&ok, 10) : 0;
    if (!ok) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be a whole number")));
        return;
    }
    field = number;
}

void QueryInput::date(const QString &key, QDate &field)
{
    BodyInput::noteRead(key);
    const QString value = m_query.value(key);
    // value() gives an empty text for a missing key, so absent and empty look alike and `field`
    // keeps what it had.
    if (failed() || value.isEmpty())
        return;
    const QDate parsed = QDate::fromString(value, Qt::ISODate);
    if (!parsed.isValid()) {
        refuse(InputRefusal::invalid(key, QStringLiteral("must be an ISO 8601 date (YYYY-MM-DD)")));
        return;
    }
    field = parsed;
}
