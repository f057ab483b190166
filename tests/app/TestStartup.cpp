/*
 * Checks the Startup functions: the choice of font, the text for PATH, centring, and at most
 * length the rights on the files the program writes. The simple tests compare a return value or a
 * widget's geometry. The tests of rights first make things as open as possible, through the umask
 * or wide modes, then let Startup act and read the modes back. The last test starts the program
 * itself in a temporary home, so it covers the whole start and not single functions.
 */
#include "app/startup.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QTest>

#include <sys/stat.h>

namespace {

// Every file and folder below `root` that group or others may use.
QStringList entriesOpenToOthers(const QString &root)
{
    QStringList open;
    // Hidden entries must be included, as the program's folders lie below .config and .local. The
    // root itself is not among the entries.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const int mode = TestSupport::fileMode(path);
        // 077 covers the bits of group and others: 0640 & 077 leaves 040 and is listed, 0600
        // leaves 0. The mode of a symbolic link itself gives no access, so links are left out.
        if (!it.fileInfo().isSymLink() && (mode & 077) != 0)
            open << QStringLiteral("%1 %2").arg(QString::number(mode, 8), path);
    }
    return open;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void fontFamily_data();
    void fontFamily();
    void pathGetsProgramFolderInFront();
    void centerOnScreen();
    void centerOnScreenIgnoresNull();
    void environmentIsLeftAloneOffWindows();
    void settingsWrittenUnderOpenUmaskArePrivate();
    void filesAnOlderStartLeftOpenAreTightened();
    void programUnderOpenUmaskLeavesNothingOpen_data();
    void programUnderOpenUmaskLeavesNothingOpen();
};

void TestStartup::fontFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");

    // The preferred family stands last in the list, so the result follows the preference and not
    // the order of the installed fonts.
    QTest::newRow("variable first") << QStringList{"Inter", "Segoe UI", "Segoe UI Variable"}
                                    << "Segoe UI Variable";
    QTest::newRow("plain Segoe") << QStringList{"Arial", "Segoe UI"} << "Segoe UI";
    QTest::newRow("neither: Inter even if missing") << QStringList{"DejaVu Sans"} << "Inter";
    QTest::newRow("names are compared exactly") << QStringList{"segoe ui"} << "Inter";
}

void TestStartup::fontFamily()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QCOMPARE(Startup::applicationFontFamily(installed), expected);
}

void TestStartup::pathGetsProgramFolderInFront()
{
    // The semicolon is expected on every platform, so this Windows format can be tested anywhere.
    // An empty PATH still leaves the separator at the end.
    QCOMPARE(Startup::prependToPath("C:/Q", "C:/Windows"), QString("C:/Q;C:/Windows"));
    QCOMPARE(Startup::prependToPath("C:/Q", QString()), QString("C:/Q;"));
}

void TestStartup::centerOnScreen()
{
    QWidget widget;
    widget.setMinimumSize(300, 200);
    // The width of 100 gives way to the minimum of 300, while the height of 250 is above its
    // minimum and stays: 300x250.
    widget.resize(100, 250);
    Startup::centerOnScreen(&widget);
    QCOMPARE(widget.size(), QSize(300, 250));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds down, so a rectangle of 300x250 has its centre at (149, 124). On an
    // available area of 1920x1080 at the origin, with its centre at (959, 539), the widget goes to
    // (810, 415).
    QCOMPARE(widget.pos(), available.center() - QRect(0, 0, 300, 250).center());
}

void TestStartup::centerOnScreenIgnoresNull()
{
    // Nothing to compare: the test passes when the call returns.
    Startup::centerOnScreen(nullptr);
}

void TestStartup::environmentIsLeftAloneOffWindows()
{
#ifdef Q_OS_WIN
    QSKIP("Windows prepares its own plug-in path");
#else
    // The system's Qt plug-ins must stay reachable.
    const QStringList before = QCoreApplication::libraryPaths();
    const QByteArray path = qgetenv("PATH");
    Startup::prepareProcessEnvironment("/somewhere/else/quelmont");
    QCOMPARE(QCoreApplication::libraryPaths(), before);
    QCOMPARE(qgetenv("PATH"), path);
#endif
}

void TestStartup::settingsWrittenUnderOpenUmaskArePrivate()
{
    // QSettings offers no rights of its own: the start sets what it gets.
    const mode_t previous = ::umask(0);
    // Called after the mask is opened, so the private modes below can come only from what this
    // call sets up.
    Startup::prepareProcessEnvironment("quelmont");
    QSettings settings(QStringLiteral("QuelmontUmask"), QStringLiteral("Clients"));
    settings.setValue(QStringLiteral("oauth2/clients"), QStringLiteral("secret hashes"));
    // Writes the file now, while the mask under test is in force. The former mask returns before
    // the comparisons, so a failed one cannot leave it changed for later tests.
    settings.sync();
    ::umask(previous);
    QCOMPARE(settings.status(), QSettings::NoError);
    QCOMPARE(TestSupport::fileMode(settings.fileName()), 0600);
    QCOMPARE(TestSupport::fileMode(QFileInfo(settings.fileName()).absolutePath()), 0700);
}

void TestStartup::filesAnOlderStartLeftOpenAreTightened()
{
    // QSettings() and AppDataLocation are built from these names, so they have to be set before
    // the paths are asked for.
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    const QString preferences = QSettings().fileName();
    const QString cloud = QFileInfo(preferences).absolutePath() + QStringLiteral("/CloudBackup.conf");
    const QString windowState
        = QSettings(Startup::windowStateOrganization(), Startup::windowStateApplication()).fileName();
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString dataFile = appData + QStringLiteral("/quelmont_data.json");
    for (const QString &file : {preferences, cloud, windowState}) {
        QVERIFY(TestSupport::makeWithMode(QFileInfo(file).absolutePath(), true, 0777));
        QVERIFY(TestSupport::makeWithMode(file, false, 0666));
    }
    QVERIFY(TestSupport::makeWithMode(appData, true, 0777));
    QVERIFY(TestSupport::makeWithMode(QFileInfo(appData).absolutePath(), true, 0777));
    // 0640 is neither the open mode nor the tightened one, so a change in either direction would
    // show.
    QVERIFY(TestSupport::makeWithMode(dataFile, false, 0640));

    Startup::tightenOwnFiles();

    for (const QString &file : {preferences, cloud, windowState}) {
        QCOMPARE(TestSupport::fileMode(file), 0600);
        QCOMPARE(TestSupport::fileMode(QFileInfo(file).absolutePath()), 0700);
    }
    QCOMPARE(TestSupport::fileMode(appData), 0700);
    QCOMPARE(TestSupport::fileMode(QFileInfo(appData).absolutePath()), 0700);
    // Rights the user gave the data file are the user's choice.
    QCOMPARE(TestSupport::fileMode(dataFile), 0640);
}

void TestStartup::programUnderOpenUmaskLeavesNothingOpen_data()
{
    QTest::addColumn<bool>("olderFiles");
    QTest::newRow("first start") << false;
    QTest::newRow("preferences an older start left open") << true;
}

void TestStartup::programUnderOpenUmaskLeavesNothingOpen()
{
    QFETCH(bool, olderFiles);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString preferences = config + QStringLiteral("/Quelmont/Quelmont.conf");
    const QString dataFolder = home.filePath(QStringLiteral(".local/share/Quelmont/Quelmont"));
    QVERIFY(TestSupport::makeWithMode(config, true, 0700));
    if (olderFiles) {
        QVERIFY(TestSupport::makeWithMode(config + QStringLiteral("/Quelmont"), true, 0777));
        QVERIFY(TestSupport::makeWithMode(preferences, false, 0666));
        QFile file(preferences);
        // Opening for writing empties the file but keeps the mode 0666 it was made with. The file
        // is closed at the end of this block, so the text is on disk before the program starts.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[seeded]\nbefore=true\n");
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, settings, data and cache all point into the temporary folder, where the scan at the
    // end looks, and the user's own files stay out of it.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The shell opens the umask and exec then puts the program in its place, so terminate()
    // reaches the program and not a shell around it. "$0" is the argument after the command text,
    // quoted in case the path holds spaces.
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("umask 000; exec \"$0\""), QStringLiteral(QUELMONT_PROGRAM)});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // The main window is built, its folders and first settings written,
    // and the first-start dialog waits for the user.
    const QString settingsFolder = config + QStringLiteral("/Quelmont");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dataFolder + QStringLiteral("/view_profiles.json")), 30000);
    // One new settings file is awaited in both cases; the seeded preferences make it two.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(settingsFolder).entryList({QStringLiteral("*.conf")}, QDir::Files).size()
                                 == (olderFiles ? 2 : 1),
                             10000);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    // The scan must not start before the process has ended, or files written on the way out would
    // escape it.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }

    const QStringList open = entriesOpenToOthers(home.path());
    QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
    QCOMPARE(TestSupport::fileMode(dataFolder), 0700);
    // Tightened by the start, not merely left out of new files: this one existed with 0666 before.
    if (olderFiles)
        QCOMPARE(TestSupport::fileMode(preferences), 0600);
}

QUELMONT_TEST_MAIN(TestStartup)
#include "TestStartup.moc"
