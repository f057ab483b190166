#include "persistence/savefile.h"

#include <QCoreApplication>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, QIODevice::OpenMode extraMode)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | extraMode))
        return fail(QCoreApplication::translate("JsonPersistence", "Datei konnte nicht zum Schreiben geöffnet werden: %1 (%2)")
                        .arg(path, file.errorString()));
    // QSaveFile buffers, and a write that fails at the flush (disk full, a
    // size limit) can still commit a cut-off file; so flush and check here.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QCoreApplication::translate("JsonPersistence", "Datei konnte nicht geschrieben werden: %1 (%2)")
                        .arg(path, reason));
    }
    if (!file.commit())
        return fail(QCoreApplication::translate("JsonPersistence", "Datei konnte nicht gespeichert werden: %1 (%2)")
                        .arg(path, file.errorString()));
    if (error)
        error->clear();
    return true;
}
