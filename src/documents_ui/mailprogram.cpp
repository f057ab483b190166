#include "documents_ui/mailprogram.h"

#include "documents/mailencoding.h"

#include <QDesktopServices>

namespace MailProgram {

namespace {

Opener &current()
{
    static Opener opener;
    return opener;
}

// Letters, digits and "-._~" stay; everything else is %XX of its UTF-8.
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace

void setOpener(Opener opener)
{
    current() = std::move(opener);
}

QUrl url(const QString &address, const QString &subject, const QString &body)
{
    // The address goes into the link unencoded, so only a plain one may:
    // anything else could add recipients or headers of its own.
    if (!MailEncoding::isPlainAddress(address) || address.contains(QLatin1Char('?'))
        || address.contains(QLatin1Char('&')) || address.contains(QLatin1Char('%'))
        || address.contains(QLatin1Char(',')))
        return QUrl();
    return QUrl(QStringLiteral("mailto:%1?subject=%2&body=%3").arg(address, percentEncoded(subject), percentEncoded(body)),
                QUrl::StrictMode);
}

bool open(const QUrl &url)
{
    return current() ? current()(url) : QDesktopServices::openUrl(url);
}

} // namespace MailProgram
