#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// The PDF checks run poppler's tools on our output, so a PDF is judged by
// a reader we did not write.
namespace PdfTools {

inline bool installed(const char *tool)
{
    return !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

// Standard output of the tool, or a null array when it did not exit with 0.
inline QByteArray run(const char *tool, const QStringList &arguments, QString *diagnostics = nullptr)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QLatin1String(tool)), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (diagnostics)
            *diagnostics = QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// pdftotext of the file (or of one page), layout-free, as UTF-8 text.
inline QString text(const QString &pdfPath, int page = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdfPath << QStringLiteral("-");
    return QString::fromUtf8(run("pdftotext", args));
}

// One "Key: value" line of pdfinfo.
inline QString info(const QString &pdfPath, const QString &key)
{
    const QString out = QString::fromUtf8(run("pdfinfo", {pdfPath}));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

// The fonts pdffonts lists, sorted, each once: the PostScript name
// without a subset tag ("ABCDEF+"), marked where it is not embedded.
inline QStringList fonts(const QString &pdfPath)
{
    QStringList names;
    const QStringList lines = QString::fromUtf8(run("pdffonts", {pdfPath})).split(QLatin1Char('\n'));
    // Two heading lines; then name, type, encoding, and from the right
    // object number, generation, uni, sub, emb.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines.at(i).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 6)
            continue;
        QString name = columns.first();
        if (name.size() > 7 && name.at(6) == QLatin1Char('+'))
            name = name.mid(7);
        if (columns.at(columns.size() - 5) != QLatin1String("yes"))
            name += QStringLiteral(" (not embedded)");
        names << name;
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

} // namespace PdfTools

// A check against poppler must fail, never pass unseen, when it is missing.
#define PDFTOOLS_REQUIRE(tool) \
    QVERIFY2(PdfTools::installed(tool), tool " (poppler-utils) is not installed")
