/*
 * Builds "mailto:" links and hands them to a given opener or, without one, to the desktop.
 * checkedGuestAddress finds a guest's address and warns the user if it is unusable; openToGuest
 * chains that check, url and open.
 */
#include "documents_ui/mailprogram.h"

#include "documents/mailencoding.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>

#include <QDesktopServices>

namespace MailProgram {

namespace {

// Letters, digits and "-._~" stay; everything else is %XX of its UTF-8.
QString percentEncoded(const QString &text)
{
    // "Grüße & mehr" becomes "Gr%C3%BC%C3%9Fe%20%26%20mehr", so an ampersand in the text cannot
    // end a field of the link. The result is pure ASCII, which Latin-1 reads unchanged.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace

QUrl url(const QString &address, const QString &subject, const QString &body)
{
    // The address goes into the link unencoded, so only a plain one may:
    // anything else could add recipients or headers of its own.
    if (!MailEncoding::isPlainAddress(address) || address.contains(QLatin1Char('?'))
        || address.contains(QLatin1Char('&')) || address.contains(QLatin1Char('%'))
        || address.contains(QLatin1Char(',')))
        return QUrl();
    // One arg call fills all three places. Chained calls would take a "%20" from the encoded
    // subject for a placeholder.
    return QUrl(QStringLiteral("mailto:%1?subject=%2&body=%3").arg(address, percentEncoded(subject), percentEncoded(body)),
                QUrl::StrictMode);
}

bool open(const QUrl &url, const Opener &opener)
{
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

QString checkedGuestAddress(QWidget *parent, const DataStore *store, int guestId)
{
    const Guest *guest = store ? store->guestService().guestById(guestId) : nullptr;
    // No store, no guest and a blank address all end in the same warning.
    const QString address = guest ? guest->email.trimmed() : QString();
    const auto tr = [](const char *text) { return QCoreApplication::translate("InvoiceDialog", text); };
    if (address.isEmpty()) {
        MessagePrompt::warning(parent, tr("E-Mail"), tr("Gast hat keine E-Mail-Adresse hinterlegt."));
        return QString();
    }
    // Uses url itself as the test, so an address returned here is one that url accepts later.
    if (url(address, QString(), QString()).isEmpty()) {
        MessagePrompt::warning(parent, tr("E-Mail"), tr("Die E-Mail-Adresse des Gastes ist ungültig."));
        return QString();
    }
    return address;
}

void openToGuest(QWidget *parent, const DataStore *store, int guestId, const QString &subject, const QString &body,
                 const Opener &opener)
{
    const QString address = checkedGuestAddress(parent, store, guestId);
    if (!address.isEmpty())
        open(url(address, subject, body), opener);
}

} // namespace MailProgram
