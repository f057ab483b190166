// The program as real processes: a second start on a data file another
// program holds says who holds it and ends without touching the file; a
// lock left by a killed program is taken over; and a sign-out whose next
// sign-in is refused ends the program. The first holder is the built
// program; the others are this test program run as a probe that starts
// the main window as main() does and writes each message box to its
// output, answering it with Yes.

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowstart.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "session/datafilelock.h"
#include "session/datafolder.h"
#include "session/housefile.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"
#include "users/user.h"
#include "users/usermanager.h"

#include "menulookup.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace SecondStart {

const QString Password = QStringLiteral("Geheim-2024!");
constexpr int StartedCode = 0;
constexpr int RefusedCode = 3;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The probe: "prepare" makes an account and a data file with one room;
// "start" starts and ends at once; "signout" signs in, signs out and
// refuses the next sign-in.
int runProbe(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::configureApplication(app);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("prepare")) {
        UserManager users;
        User chefin;
        chefin.username = QStringLiteral("chefin");
        chefin.role = User::Admin;
        if (!users.createUser(chefin, Password))
            return 1;
        DataStore store;
        Room room;
        room.name = QStringLiteral("101");
        store.reference().addRoom(room);
        const DataFolder::Location location = DataFolder::resolve(
            QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        say(QStringLiteral("DATA ") + location.dataFilePath);
        return JsonPersistence::saveToFile(store, location.dataFilePath) ? 0 : 1;
    }

    MainWindow::Start start;
    start.readAhead = true;
    MainWindow window(start);
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &request) {
        say(QStringLiteral("PROMPT ") + request.title + QStringLiteral(": ") + request.text);
        return request.buttons == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes;
    };
    int signIns = 0;
    window.context().setLoginPrompt([&signIns, mode](UserManager &users, QWidget *) {
        if (++signIns > 1 && mode == QLatin1String("signout"))
            return false;
        users.setCurrentUserId(users.userByName(QStringLiteral("chefin"))->id);
        return true;
    });
    if (!WindowStart::run(window, false))
        return RefusedCode;
    say(QStringLiteral("STARTED"));
    if (mode == QLatin1String("signout")) {
        QTimer::singleShot(300, &window, [&window] {
            if (QAction *logout = menuEntry(window, QStringLiteral("Benutzer"), QStringLiteral("Abmelden")))
                logout->trigger();
        });
    } else {
        // Once the file is taken over, as a user who ends at once.
        auto *ready = new QTimer(&window);
        QObject::connect(ready, &QTimer::timeout, &window, [&window] {
            if (window.isDataReady())
                QCoreApplication::quit();
        });
        ready->start(50);
    }
    const int code = app.exec();
    say(QStringLiteral("ENDED"));
    return code == 0 ? StartedCode : code;
}

[[maybe_unused]] const bool probeRegistered = TestPrograms::add("QuelmontStartProbe", runProbe);

// Every file below the folder with its checksum.
QMap<QString, QByteArray> folderSums(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sums.insert(QDir(folder).relativeFilePath(path),
                    QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Sha256).toHex());
    }
    return sums;
}

struct Installation {
    QTemporaryDir home;
    QString dataFile;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs the probe to its end; its output, or empty when it did not end.
    QString probe(const QString &mode, int *exitCode, int timeoutMs = 60000) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("QuelmontStartProbe"), mode});
        if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return QString();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    bool prepare()
    {
        int code = -1;
        const QString output = probe(QStringLiteral("prepare"), &code);
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("DATA ")))
                dataFile = line.mid(5);
        }
        return code == 0 && QFile::exists(dataFile);
    }
};

} // namespace SecondStart

using namespace SecondStart;

class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void secondStartLeavesTheFileToTheFirst();
    void signOutThenQuitEndsTheProgram();
};

void TestSecondStart::secondStartLeavesTheFileToTheFirst()
{
    Installation house;
    QVERIFY(house.prepare());
    const QString folder = QFileInfo(house.dataFile).absolutePath();
    const QString lockFile = DataFileLock::lockPathFor(house.dataFile);

    // The built program holds the file (waiting at its sign-in).
    QProcess first;
    first.setProcessEnvironment(house.environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(QUELMONT_PROGRAM), {});
    QVERIFY2(first.waitForStarted(), QUELMONT_PROGRAM);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile) && QFile::exists(DataFileLock::userPathFor(house.dataFile)),
                             30000);
    // Its window built (its saved views are on disk), it waits.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(folder).filePath(QStringLiteral("view_profiles.json"))), 30000);
    QTest::qWait(500);
    const QMap<QString, QByteArray> before = folderSums(folder);

    int code = -1;
    const QString output = house.probe(QStringLiteral("start"), &code);
    QVERIFY2(!output.isEmpty(), "the second start did not end");
    QCOMPARE(code, RefusedCode);
    QVERIFY2(output.contains(QStringLiteral("PROMPT Datendatei in Benutzung: Die Datendatei „%1“ ist bereits "
                                            "geöffnet: vom Benutzer „%2“ auf dem Rechner „%3“.")
                                 .arg(QDir::toNativeSeparators(house.dataFile), DataFileLock::systemUserName(),
                                      QSysInfo::machineHostName())),
             qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("Quelmont wird beendet, ohne die Datei zu verändern.")));
    QVERIFY(!output.contains(QStringLiteral("STARTED")));
    QCOMPARE(folderSums(folder), before);
    QCOMPARE(first.state(), QProcess::Running);

    // Killed, the first leaves its lock behind; the next start takes it over.
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(lockFile));
    const QString next = house.probe(QStringLiteral("start"), &code);
    QVERIFY2(code == StartedCode, qPrintable(next));
    QVERIFY2(next.contains(QStringLiteral("STARTED")) && !next.contains(QStringLiteral("PROMPT")), qPrintable(next));
    QVERIFY(!QFile::exists(lockFile));
}

void TestSecondStart::signOutThenQuitEndsTheProgram()
{
    Installation house;
    QVERIFY(house.prepare());
    int code = -1;
    const QString output = house.probe(QStringLiteral("signout"), &code, 30000);
    QVERIFY2(!output.isEmpty(), "the program ran on after the refused sign-in");
    QCOMPARE(code, StartedCode);
    QVERIFY2(output.contains(QStringLiteral("PROMPT Abmelden: Möchten Sie sich wirklich abmelden?")),
             qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("ENDED")));
    // It ended as a program does: the file let go.
    QVERIFY(!QFile::exists(DataFileLock::lockPathFor(house.dataFile)));
}

QUELMONT_TEST_MAIN(TestSecondStart)
#include "TestSecondStart.moc"
