/*
 * Words and shows the warning that a data file is already open elsewhere. The title and text can
 * be had on their own; tell puts both into a message prompt.
 */
#include "app/datafileheld.h"

#include "ui/messageprompt.h"

#include <QCoreApplication>
#include <QDir>

namespace DataFileHeld {

namespace {

// Free functions have no class to lend a translation context, so it is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("DataFileHeld", text);
}

} // namespace

QString title()
{
    return tr("Datendatei in Benutzung");
}

QString text(const QString &dataFilePath, const DataFileLock::Holder &holder, const QString &consequence)
{
    const QString file = QDir::toNativeSeparators(dataFilePath);
    const QString host = holder.host.isEmpty() ? tr("unbekannt") : holder.host;
    // Without a user the sentence leaves the user out instead of quoting nothing. The arg call
    // with several values fills all places in one pass, so a "%2" within a path stays as it is.
    const QString held = holder.user.isEmpty()
                             ? tr("Die Datendatei „%1“ ist bereits in einem anderen Quelmont auf dem Rechner „%2“ "
                                  "geöffnet.")
                                   .arg(file, host)
                             : tr("Die Datendatei „%1“ ist bereits geöffnet: vom Benutzer „%2“ auf dem Rechner "
                                  "„%3“.")
                                   .arg(file, holder.user, host);
    return consequence.isEmpty() ? held : held + QStringLiteral("\n\n") + consequence;
}

void tell(QWidget *parent, const QString &dataFilePath, const DataFileLock::Holder &holder,
          const QString &consequence)
{
    MessagePrompt::warning(parent, title(), text(dataFilePath, holder, consequence));
}

} // namespace DataFileHeld
