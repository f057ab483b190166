/*
 * Chooses the wording for a file failure from an error number, or from the device when no number
 * is at hand. Without a number, the device's message is searched for the C library's wording of
 * the known codes; only when none occurs does the device's kind of error decide. Both ways lead
 * back into the number mapping where a system cause fits, so such a cause reads the same however
 * it was found.
 */
#include "foundation/fileerrortext.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileErrorText", text);
}

// The causes with words of their own; also the list the device's message is
// matched against.
const int kKnownCodes[] = {
    EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EISDIR, ENOSPC,
#ifdef EDQUOT
    EDQUOT,
#endif
    EFBIG, EEXIST, EBUSY, ETXTBSY, EIO, ENAMETOOLONG, EMFILE, ENFILE, ELOOP, EXDEV,
};

QString systemText(int code)
{
    // strerror answers in the locale's encoding and may reuse its buffer, so the text is decoded
    // and copied at once.
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

namespace FileErrorText {

QString forCode(int code)
{
    switch (code) {
    case 0:
        return QString();
    case EROFS:
        return tr("Der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        return tr("Keine Berechtigung für diesen Zugriff");
    case ENOENT:
        return tr("Der Ordner oder die Datei ist nicht vorhanden");
    case ENOTDIR:
        return tr("Ein Teil des Pfads ist kein Ordner");
    case EISDIR:
        return tr("Das Ziel ist ein Ordner");
    case ENOSPC:
        // Looked up in the AtomicFile context, not in the one tr() uses; a translation filed under
        // FileErrorText would not be found for this text.
        return QCoreApplication::translate("AtomicFile", "Nicht genug Speicherplatz auf dem Datenträger");
#ifdef EDQUOT
    case EDQUOT:
        return QCoreApplication::translate("AtomicFile",
                                           "Nicht genug Speicherplatz: das Speicherkontingent ist erschöpft");
#endif
    case EFBIG:
        return QCoreApplication::translate("AtomicFile", "Die Datei überschreitet die erlaubte Dateigröße");
    case EEXIST:
        return tr("Die Datei ist bereits vorhanden");
    case EBUSY:
    case ETXTBSY:
        return tr("Die Datei wird gerade verwendet");
    case EIO:
        return tr("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG:
        return tr("Der Dateiname ist zu lang");
    case EMFILE:
    case ENFILE:
        return tr("Zu viele geöffnete Dateien");
    case ELOOP:
        return tr("Zu viele verschachtelte Verknüpfungen im Pfad");
    case EXDEV:
        return tr("Quelle und Ziel liegen auf verschiedenen Datenträgern");
    default:
        return tr("Systemfehler %1 (%2)").arg(code).arg(systemText(code));
    }
}

QString of(const QFileDevice &device, int code)
{
    // A number from the caller outranks whatever the device reports.
    if (code != 0)
        return forCode(code);
    // Qt words a system failure as the C library does; the message tells
    // the cause even when errno was overwritten since.
    const QString message = device.errorString();
    // The message may hold more than the system's words, hence a search and not a comparison; the
    // first hit in list order wins. Each listed code has its own case in forCode, so a hit never
    // ends in the numbered default text. A code added to the list needs a case there too.
    for (const int known : kKnownCodes) {
        if (message.contains(systemText(known)))
            return forCode(known);
    }
    switch (device.error()) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::ReadError:
        return tr("Die Datei konnte nicht gelesen werden");
    case QFileDevice::WriteError:
        return tr("Die Datei konnte nicht geschrieben werden");
    case QFileDevice::ResourceError:
        // Goes through forCode so that the user reads the same words as for a reported ENOSPC.
        return forCode(ENOSPC);
    case QFileDevice::PermissionsError:
        return forCode(EACCES);
    case QFileDevice::OpenError:
        return tr("Die Datei konnte nicht geöffnet werden");
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return tr("Die Datei konnte nicht umbenannt oder kopiert werden");
    case QFileDevice::RemoveError:
        return tr("Die Datei konnte nicht entfernt werden");
    default:
        return tr("Unbekannter Dateifehler");
    }
}

} // namespace FileErrorText
