#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs scripts/run.sh and scripts/test.sh against stand-ins for dpkg, npm, cmake,
// ctest and the program that only write down how they were called, so the
// test sees what each script asks to be built without building anything.
class TestStartScripts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buildsOnlyWhatTheScriptNeeds_data();
    void buildsOnlyWhatTheScriptNeeds();

private:
    void writeStandIn(const QString &name, const QString &body);
    QStringList calls() const;

    QTemporaryDir m_dir;
    QString m_log;
};

void TestStartScripts::writeStandIn(const QString &name, const QString &body)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

QStringList TestStartScripts::calls() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestStartScripts::init()
{
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("calls.log"));
    QFile::remove(m_log);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("build/src/app")));
    const QString record = QStringLiteral("echo \"$(basename \"$0\") $*\" >> '%1'\n").arg(m_log);
    writeStandIn(QStringLiteral("bin/dpkg"), QStringLiteral("exit 0\n"));
    // test.sh fetches its npm checkers; here nothing leaves the machine.
    writeStandIn(QStringLiteral("bin/npm"), QStringLiteral("exit 0\n"));
    writeStandIn(QStringLiteral("bin/cmake"), record);
    writeStandIn(QStringLiteral("bin/ctest"), record);
    writeStandIn(QStringLiteral("build/src/app/quelmont"), record);
    // An existing build folder: the scripts only build, they do not configure.
    QFile cache(m_dir.filePath(QStringLiteral("build/CMakeCache.txt")));
    QVERIFY(cache.open(QIODevice::WriteOnly));
}

void TestStartScripts::buildsOnlyWhatTheScriptNeeds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("then");

    QTest::newRow("run.sh builds the program alone") << "run.sh" << "--target quelmont" << "quelmont";
    QTest::newRow("test.sh builds everything") << "test.sh" << "" << "ctest";
}

void TestStartScripts::buildsOnlyWhatTheScriptNeeds()
{
    QFETCH(QString, script);
    QFETCH(QString, build);
    QFETCH(QString, then);

    const QString scripts = QDir::cleanPath(QStringLiteral(QUELMONT_TEST_DATA_DIR "/../../../scripts"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value("PATH"));
    env.insert(QStringLiteral("QUELMONT_BUILD_DIR"), m_dir.filePath(QStringLiteral("build")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("bash"), {scripts + QLatin1Char('/') + script});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QStringList made = calls();
    QCOMPARE(made.size(), 2);
    const QString expected = QStringLiteral("cmake --build %1 -j ").arg(m_dir.filePath(QStringLiteral("build")));
    QVERIFY2(made.at(0).startsWith(expected), qPrintable(made.at(0)));
    // After "-j N" comes what is built: nothing further means all targets.
    const QString rest = made.at(0).mid(expected.size()).section(QLatin1Char(' '), 1);
    QCOMPARE(rest, build);
    QCOMPARE(made.at(1).section(QLatin1Char(' '), 0, 0), then);
}

QUELMONT_TEST_GUILESS_MAIN(TestStartScripts)
#include "TestStartScripts.moc"
