/*
 * Computes and checks time-based one-time codes and creates what an account needs to use them: the
 * secret, the otpauth URI and backup codes. code() turns a Base32 secret and a time into digits;
 * matchingStep() calls it for a window of steps, and verify() is that search at the current time.
 * The functions share no changing state, only a lookup table that is built once.
 */
#include "users/totp.h"

#include "users/cryptoutil.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace {

const char Base32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr qint8 NotInAlphabet = -1;

// Maps a character code to its 5-bit value, with -1 for anything else. Small letters get the same
// value as capitals, so typed secrets work in either case: 'B' and 'b' both give 1, and '2' gives
// 26.
const std::array<qint8, 256> &base32Table()
{
    static const std::array<qint8, 256> table = [] {
        std::array<qint8, 256> t;
        t.fill(NotInAlphabet);
        for (int i = 0; i < 32; ++i) {
            const auto c = static_cast<unsigned char>(Base32Alphabet[i]);
            t[c] = static_cast<qint8>(i);
            if (c >= 'A' && c <= 'Z')
                t[c - 'A' + 'a'] = static_cast<qint8>(i);
        }
        return t;
    }();
    return table;
}

quint64 nowSeconds()
{
    return static_cast<quint64>(QDateTime::currentSecsSinceEpoch());
}

} // namespace

QString Totp::generateSecret()
{
    // Five words are 20 bytes or 160 bits, which make exactly 32 Base32 characters with no bits
    // left over.
    quint32 words[5];
    QRandomGenerator::system()->fillRange(words);
    return base32Encode(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)));
}

QString Totp::code(const QString &secret, quint64 unixTime, int digits, int stepSeconds)
{
    const QByteArray key = base32Decode(secret);
    // Nine digits are the limit because 10^9 still fits the 32-bit modulus below and 10^10 does
    // not. A secret without any Base32 character decodes to nothing and also ends here.
    if (key.isEmpty() || stepSeconds <= 0 || digits < 1 || digits > 9)
        return QString();

    const quint64 counter = unixTime / static_cast<quint64>(stepSeconds);
    QByteArray message(8, Qt::Uninitialized);
    // The counter goes in with its highest byte first. At time 59 with 30-second steps it is 1, so
    // only message[7] is not zero.
    for (int i = 0; i < 8; ++i)
        message[7 - i] = static_cast<char>((counter >> (8 * i)) & 0xff);

    const QByteArray mac = hmacSha1(key, message);
    if (mac.size() < 20)
        return QString();

    // The low four bits of the last byte choose where to read, 0 to 15, so the four bytes end at
    // index 18 at most and stay inside the 20-byte HMAC. The 0x7f mask drops the top bit of the
    // result.
    const int offset = static_cast<unsigned char>(mac[19]) & 0x0f;
    const quint32 value = ((static_cast<quint32>(static_cast<unsigned char>(mac[offset])) & 0x7f) << 24)
        | (static_cast<quint32>(static_cast<unsigned char>(mac[offset + 1])) << 16)
        | (static_cast<quint32>(static_cast<unsigned char>(mac[offset + 2])) << 8)
        | static_cast<quint32>(static_cast<unsigned char>(mac[offset + 3]));

    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    // Leading zeros belong to the code: a remainder of 4821 becomes "004821".
    return QString::number(value % modulus).rightJustified(digits, QLatin1Char('0'));
}

qint64 Totp::matchingStep(const QString &secret, const QString &code, int window, quint64 unixTime)
{
    if (code.size() < Digits)
        return -1;
    const QByteArray given = code.toUtf8();
    qint64 matched = -1;
    // Every step of the window is computed and compared, so the time taken
    // does not depend on where (or whether) the code matched.
    for (int offset = -window; offset <= window; ++offset) {
        // With a window of 1 at time 59 the times are 29, 59 and 89, which are the steps 0, 1 and
        // 2. A negative time is skipped, as the cast to unsigned would turn it into a huge one.
        const qint64 time = static_cast<qint64>(unixTime) + static_cast<qint64>(StepSeconds) * offset;
        if (time < 0)
            continue;
        const QString expected = Totp::code(secret, static_cast<quint64>(time), Digits, StepSeconds);
        if (expected.isEmpty())
            return -1;
        // The comparison stands first so that it runs for every step, even after a match. Should
        // two steps share a code, the earliest is kept.
        if (CryptoUtil::constantTimeEquals(expected.toUtf8(), given) && matched < 0)
            matched = time / StepSeconds;
    }
    return matched;
}

// The matching step is dropped here, so a caller that wants to refuse a code used before needs
// matchingStep().
bool Totp::verify(const QString &secret, const QString &code, int window)
{
    return matchingStep(secret, code, window, nowSeconds()) >= 0;
}

QString Totp::provisioningUri(const QString &secret, const QString &accountName, const QString &issuer)
{
    const QString label = issuer.isEmpty() ? accountName
                                           : QStringLiteral("%1:%2").arg(issuer, accountName);
    QUrl url;
    url.setScheme(QStringLiteral("otpauth"));
    url.setHost(QStringLiteral("totp"));
    url.setPath(QLatin1Char('/') + label);

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("secret"), secret);
    if (!issuer.isEmpty())
        query.addQueryItem(QStringLiteral("issuer"), issuer);
    query.addQueryItem(QStringLiteral("algorithm"), QStringLiteral("SHA1"));
    // These two texts repeat Digits and StepSeconds and must be changed together with them, or the
    // app would show codes that verify() does not accept.
    query.addQueryItem(QStringLiteral("digits"), QStringLiteral("6"));
    query.addQueryItem(QStringLiteral("period"), QStringLiteral("30"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QStringList Totp::backupCodes(int count)
{
    QStringList codes;
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < count; ++i) {
        const quint32 high = rng->generate();
        const quint32 low = rng->generate();
        // Each half is padded to eight hex digits, so a code always has 16 characters: 0x1a
        // becomes "0000001A".
        codes << (QStringLiteral("%1").arg(high, 8, 16, QLatin1Char('0'))
                  + QStringLiteral("%1").arg(low, 8, 16, QLatin1Char('0'))).toUpper();
    }
    return codes;
}

QString Totp::base32Encode(const QByteArray &data)
{
    QString out;
    out.reserve((data.size() * 8 + 4) / 5);
    quint32 buffer = 0;
    int bits = 0;
    for (char byte : data) {
        buffer = (buffer << 8) | static_cast<unsigned char>(byte);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(Base32Alphabet[(buffer >> (bits - 5)) & 0x1f]);
            bits -= 5;
        }
    }
    // Left-over bits are filled with zeros on the right, and no "=" padding is added. The byte
    // 0xff gives 31 and then 11100 = 28, so "74".
    if (bits > 0)
        out += QLatin1Char(Base32Alphabet[(buffer << (5 - bits)) & 0x1f]);
    return out;
}

QByteArray Totp::base32Decode(const QString &text)
{
    const auto &table = base32Table();
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 256)
            continue;
        const qint8 value = table[u];
        if (value == NotInAlphabet)
            continue; // blanks, hyphens, padding and anything foreign
        buffer = (buffer << 5) | static_cast<quint32>(value);
        bits += 5;
        // Bits that never fill a whole byte are dropped at the end: "74" carries 10 bits and gives
        // back the single byte 0xff. Older bits shifted out of the top of buffer have been written
        // already.
        if (bits >= 8) {
            out.append(static_cast<char>((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

QByteArray Totp::hmacSha1(const QByteArray &key, const QByteArray &message)
{
    // Qt expects the message before the key, the reverse of this function's own order.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1);
}
