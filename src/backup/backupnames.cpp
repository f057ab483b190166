/*
 * Builds backup file names and recognises them again. What forFile and unique put together is the
 * shape isWrittenByService matches, so a change to the format needs the same change in its
 * pattern. isBareBackupName is looser and asks only for a plain name with a listed suffix.
 */
#include "backup/backupnames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace BackupNames {

QStringList filePatterns()
{
    return {QStringLiteral("*.json"), QStringLiteral("*.vzip"), QStringLiteral("*.bak")};
}

QString forFile(const QString &localPath, const QDateTime &when)
{
    const QFileInfo info(localPath);
    // completeBaseName drops only the last suffix: plan.v2.json keeps the base plan.v2.
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("json") : info.suffix();
    return QStringLiteral("%1_backup_%2.%3")
        .arg(info.completeBaseName(), when.toString(QStringLiteral("yyyyMMdd_HHmmss")), suffix);
}

QString unique(const QString &name, const QStringList &taken)
{
    const auto isTaken = [&taken](const QString &candidate) {
        return taken.contains(candidate, Qt::CaseInsensitive);
    };
    if (!isTaken(name))
        return name;
    // The suffix keeps its dot. With a.json and a_2.json taken, the stem is a, n = 2 is refused
    // and n = 3 gives a_3.json.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

bool isWrittenByService(const QString &name)
{
    // The optional digits are the number unique adds.
    static const QRegularExpression pattern(
        QStringLiteral("^[^/\\\\]+_backup_\\d{8}_\\d{6}(_\\d+)?\\.[^./\\\\]+$"));
    return pattern.match(name).hasMatch();
}

bool isBareBackupName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':'))
        || QDir::isAbsolutePath(name))
        return false;
    for (const QString &pattern : filePatterns()) {
        // The converted expression is anchored, so the whole name must match.
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        if (wildcard.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace BackupNames
