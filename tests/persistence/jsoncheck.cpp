/*
 * Runs python3 on a file and blocks until it ends, turning the exit code into a Result whose
 * output explains a failure.
 */
#include "jsoncheck.h"

#include <QProcess>
#include <QStandardPaths>

namespace JsonCheck {

static Result run(const QStringList &arguments)
{
    Result result;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3, or if it does not start, the outcome keeps Result's default, neither Passed
    // nor Failed set here.
    if (python.isEmpty())
        return result;
    QProcess process;
    // Python writes tracebacks to stderr; merged, they reach the output too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, arguments);
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(120000);
    result.output = QString::fromUtf8(process.readAll());
    result.outcome = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        ? Outcome::Passed
        : Outcome::Failed;
    return result;
}

Result validateWithJsonTool(const QString &path)
{
    // Output goes to /dev/null: only the exit code matters.
    return run({QStringLiteral("-m"), QStringLiteral("json.tool"), path, QStringLiteral("/dev/null")});
}

Result checkKeysSorted(const QString &path)
{
    // The hook sees each object's pairs in file order, before a dict is built: {"b":1,"a":2} gives
    // [b, a], not [a, b], and exits 1. Equal neighbouring keys pass.
    static const QString script = QStringLiteral(
        "import json, sys\n"
        "bad = []\n"
        "def hook(pairs):\n"
        "    keys = [k for k, _ in pairs]\n"
        "    if keys != sorted(keys):\n"
        "        bad.append(keys)\n"
        "    return dict(pairs)\n"
        "with open(sys.argv[1], encoding='utf-8') as f:\n"
        "    json.load(f, object_pairs_hook=hook)\n"
        "if bad:\n"
        "    print('unsorted object keys:', bad[:3])\n"
        "    sys.exit(1)\n");
    return runPython(script, path);
}

Result runPython(const QString &script, const QString &path)
{
    // After -c, sys.argv[0] is "-c", so the script finds the path in sys.argv[1].
    return run({QStringLiteral("-c"), script, path});
}

} // namespace JsonCheck
