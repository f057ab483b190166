#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <string>

// One value ready to be bound to a statement: NULL, a whole number, a real
// or UTF-8 text. The text keeps its buffer from row to row, so once the
// longest value of a column has been seen its rows cost no allocation.
// Dates and times are written in the forms Qt gives them, without going
// through Qt's general formatter, which is most of a large save otherwise.
struct BoundValue {
    enum class Type : unsigned char { Null, Integer, Real, Text };

    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string text;

    void setNull() { type = Type::Null; }
    void setInteger(qint64 value)
    {
        type = Type::Integer;
        integer = value;
    }
    void setReal(double value)
    {
        type = Type::Real;
        real = value;
    }
    // A null text is NULL, an empty one ''.
    void setText(const QString &value);
    // toString(Qt::ISODate) of a valid date, else NULL.
    void setDate(const QDate &value);
    // toString(Qt::ISODate) of a valid date-time, else NULL.
    void setDateTime(const QDateTime &value);
    // "HH:mm:ss" of a valid time, else NULL.
    void setTime(const QTime &value);
};
