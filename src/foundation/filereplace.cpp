#include "foundation/filereplace.h"

#include "foundation/fileerrortext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#endif

bool replaceFileAtomically(const QString &source, const QString &target, QString *error)
{
    // QFile::rename refuses an existing target, and removing the target
    // first would leave a moment without any data file.
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(source).utf16()),
                                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const QString reason = ok ? QString() : QStringLiteral("Windows-Fehler %1").arg(GetLastError());
#else
    // The source is a fresh file with the process's default rights; the
    // rename must not hand those to the target.
    const QByteArray sourceName = QFile::encodeName(source);
    struct stat existing;
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &existing) == 0
                            ? existing.st_mode & 07777
                            : S_IRUSR | S_IWUSR;
    const bool ok = ::chmod(sourceName.constData(), mode) == 0
                    && std::rename(sourceName.constData(), QFile::encodeName(target).constData()) == 0;
    const QString reason = ok ? QString() : FileErrorText::forCode(errno);
#endif
    if (!ok && error)
        *error = QCoreApplication::translate("JsonPersistence", "Datei konnte nicht ersetzt werden: %1 (%2)")
                     .arg(target, reason);
    return ok;
}
