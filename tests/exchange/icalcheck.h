#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Our iCalendar output and input measured against tools we did not write:
// python3-icalendar (Debian's python3, where the package lives) and the
// byte rules of RFC 5545 read straight off the file.
namespace ICalCheck {

struct Result {
    bool toolMissing = true;
    bool passed = false;
    QByteArray output;   // stdout of the script
    QString errors;      // stderr, or why it did not run
};

// Runs the script with the arguments; it passes with exit code 0.
Result runPython(const QString &script, const QStringList &arguments);

// Lines of an iCalendar text without folding (CR LF plus one blank or tab
// removed), without the final empty line.
QStringList unfold(const QByteArray &bytes);

// Empty when every line ends with CR LF, none is longer than 75 octets,
// and every line is whole UTF-8 (no character cut at a fold);
// otherwise what is wrong.
QString byteRuleViolation(const QByteArray &bytes);

} // namespace ICalCheck

// A check against an outside tool fails when the tool is missing.
#define ICALCHECK_RUN(var, script, arguments)                                           \
    const ICalCheck::Result var = ICalCheck::runPython((script), (arguments));          \
    if (var.toolMissing)                                                                \
        QFAIL(qPrintable(QStringLiteral("python3-icalendar is not usable: ") + var.errors)); \
    QVERIFY2(var.passed, qPrintable(var.errors))
