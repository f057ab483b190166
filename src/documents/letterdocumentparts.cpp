/*
 * Supplies the small building blocks of a letter: dates, rates, postal lines, logo, sender lines,
 * guest address, greeting and the split of notes into two texts. The HTML builders escape the
 * values they insert, so their results go into a page as they are and must not be escaped again.
 * Day, rate, postal line and notes come back as plain text, which still needs escaping.
 */
#include "documents/letterdocumentparts.h"

#include "foundation/html.h"
#include "model/guest.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>

namespace LetterDocumentParts {

QString day(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString day(const QDateTime &dateTime)
{
    return day(dateTime.date());
}

QString rate(double percent)
{
    // QString::number writes a point in any locale, so the comma is put in by hand: 7.7 becomes
    // 7,7 and 19 becomes 19,0.
    return QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString postalLine(const QString &zip, const QString &city)
{
    return zip + (!zip.isEmpty() && !city.isEmpty() ? QStringLiteral(" ") : QString()) + city;
}

QString logo(const QVariantMap &print)
{
    const QString path = print.value(QStringLiteral("logo_path")).toString();
    // The logo is off unless the settings switch it on, and a path to a missing file gives no
    // image tag.
    if (!print.value(QStringLiteral("show_logo"), false).toBool() || path.isEmpty() || !QFile::exists(path))
        return QString();
    QImage image;
    if (!image.load(path))
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The picture is encoded anew as PNG whatever its file format, which keeps the fixed media
    // type true. Embedded as base64, it leaves the page independent of the file.
    return QStringLiteral("<img class='logo' src='data:image/png;base64,%1' alt='Logo'/>")
        .arg(QString::fromLatin1(bytes.toBase64()));
}

QString senderLines(const QVariantMap &sender, bool withTaxId)
{
    const auto value = [&sender](const char *key) { return sender.value(QLatin1String(key)).toString(); };
    QString lines;
    const auto add = [&lines](const QString &prefix, const QString &text) {
        // Empty values are dropped together with their prefix, so no label stands without its
        // text.
        if (!text.isEmpty())
            lines += prefix + Html::escape(text) + QStringLiteral("<br>");
    };
    add(QString(), value("company"));
    add(QString(), value("street"));
    add(QString(), postalLine(value("zip"), value("city")));
    add(QStringLiteral("Tel: "), value("phone"));
    add(QStringLiteral("E-Mail: "), value("email"));
    add(QStringLiteral("Web: "), value("website"));
    if (withTaxId) {
        add(QStringLiteral("Steuernummer: "), value("tax_number"));
        add(QStringLiteral("USt-IdNr.: "), value("tax_id"));
    }
    return lines;
}

LetterTexts splitNotes(const QString &notes)
{
    const QString separator = QStringLiteral("\n\n");
    // Without a blank line the whole note becomes the second text and the first stays empty.
    if (!notes.contains(separator))
        return {QString(), notes.trimmed()};
    const QStringList parts = notes.split(separator);
    const auto joined = [](const QStringList &list) {
        QStringList kept = list;
        kept.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
        return kept.join(QStringLiteral("\n\n")).trimmed();
    };
    // The first two parts form the first text and the rest the second: A, B, C, D give A and B,
    // then C and D. Blank parts are dropped only after this cut, so they still count as positions:
    // A, blank, B gives A, then B.
    return {joined(parts.mid(0, 2)), joined(parts.mid(2))};
}

QString guestAddress(const Guest *guest)
{
    // The block is written even without a guest, then with nothing inside.
    QString html = QStringLiteral("<div class='address'>");
    if (guest) {
        const Guest &g = *guest;
        html += QStringLiteral("<p>%1%2 %3<br>")
                    .arg(g.company_name.isEmpty() ? QString() : Html::escape(g.company_name) + QStringLiteral("<br>"),
                         Html::escape(g.first_name), Html::escape(g.last_name));
        // The country line is left out for exactly "Deutschland"; any other spelling is printed.
        for (const QString &line : {g.street, g.street2, postalLine(g.zip, g.city),
                                    g.country == QLatin1String("Deutschland") ? QString() : g.country}) {
            if (!line.isEmpty())
                html += Html::escape(line) + QStringLiteral("<br>");
        }
        html += QStringLiteral("</p>");
    }
    return html + QStringLiteral("</div>");
}

QString greeting(const Guest *guest)
{
    if (guest) {
        // The first name is preferred; the last name serves only when it is missing, and with
        // neither the greeting stays general.
        if (guest->first_name.isEmpty() && !guest->last_name.isEmpty())
            return QStringLiteral("Hallo %1,").arg(Html::escape(guest->last_name));
        if (!guest->first_name.isEmpty())
            return QStringLiteral("Hallo %1,").arg(Html::escape(guest->first_name));
    }
    return QStringLiteral("Hallo,");
}

} // namespace LetterDocumentParts
