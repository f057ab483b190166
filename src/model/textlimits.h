#pragma once

#include <QCoreApplication>
#include <QString>

// The longest text a record member may hold, by its key in the data file
// and the REST bodies: names short, notes and descriptions long, e-mail by
// RFC 5321's 254 characters and an address's form, currency codes three
// letters. The REST API, the windows and the guest CSV import hold text to
// the same limits.
class TextLimits
{
    Q_DECLARE_TR_FUNCTIONS(TextLimits)

public:
    static constexpr int Name = 200;
    static constexpr int Line = 500;
    static constexpr int Note = 10000;
    static constexpr int Url = 2048;
    static constexpr int Email = 254;
    // A push device's token (FCM and APNs tokens are far shorter).
    static constexpr int Token = 4096;

    static int forKey(const QString &key);
    // Empty when the text may be stored under the key, else the reason in
    // English, for the REST API's answers.
    static QString refusal(const QString &key, const QString &text);
    // A text longer than its key allows, in German with the field's label
    // (the windows and the guest CSV import); empty when it fits.
    static QString tooLong(const QString &key, const QString &label, const QString &text);
    // A German name for a long-text key without a column of its own.
    static QString label(const QString &key);
};
