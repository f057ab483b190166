#include "app/startup.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QTest>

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
};

void TestStartup::fontFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");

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
    QCOMPARE(Startup::prependToPath("C:/Q", "C:/Windows"), QString("C:/Q;C:/Windows"));
    QCOMPARE(Startup::prependToPath("C:/Q", QString()), QString("C:/Q;"));
}

void TestStartup::centerOnScreen()
{
    QWidget widget;
    widget.setMinimumSize(300, 200);
    widget.resize(100, 250);
    Startup::centerOnScreen(&widget);
    QCOMPARE(widget.size(), QSize(300, 250));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(widget.pos(), available.center() - QRect(0, 0, 300, 250).center());
}

void TestStartup::centerOnScreenIgnoresNull()
{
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

QUELMONT_TEST_MAIN(TestStartup)
#include "TestStartup.moc"
