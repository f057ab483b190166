/*
 * Makes random API keys as hex text.
 */
#include "settings/apiaccesskeys.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace ApiAccessKeys {

QString generateApiKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Eight 32-bit words overwrite the whole uninitialised buffer, so its length must stay a
    // multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace ApiAccessKeys
