#pragma once

#include <QString>

// Checks of written files with outside tools (python3), so the tests do not
// only trust our own reader.
namespace JsonCheck {

enum class Outcome { Passed, Failed, ToolMissing };

struct Result {
    Outcome outcome = Outcome::ToolMissing;
    QString output;
};

// python3 -m json.tool on the file.
Result validateWithJsonTool(const QString &path);

// Every object in the file, at any depth, has its keys in ascending order
// (checked with json.load and object_pairs_hook).
Result checkKeysSorted(const QString &path);

// Runs a python3 snippet with the file path as argv[1]; a zero exit passes.
Result runPython(const QString &script, const QString &path);

} // namespace JsonCheck

// Fails when python3 is absent: a check against an outside tool must not
// pass by being left out. QVERIFY2 on failure.
#define JSONCHECK_VERIFY(expr)                                                          \
    do {                                                                                \
        const JsonCheck::Result jsonCheckResult = (expr);                               \
        if (jsonCheckResult.outcome == JsonCheck::Outcome::ToolMissing)                 \
            QFAIL("python3 is not installed");                                          \
        QVERIFY2(jsonCheckResult.outcome == JsonCheck::Outcome::Passed,                 \
                 qPrintable(jsonCheckResult.output));                                   \
    } while (false)
