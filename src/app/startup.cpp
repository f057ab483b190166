/*
 * Prepares the process and then the application object before any main window is built.
 * prepareProcessEnvironment() must come first, since Qt looks for its platform plug-in while the
 * application object is created and the restricted file rights only reach files made afterwards.
 * configureApplication() begins with the names, because default settings files and the data folder
 * are located through them. The font it picks is also the base from which the interface scale
 * starts.
 */
#include "app/startup.h"

#include "foundation/localtimezone.h"
#include "foundation/privatefiles.h"

#include "masterdata_ui/postalcodeservice.h"
#include "ui/forminput.h"
#include "ui/languagemanager.h"
#include "ui/screenfit.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QWidget>

namespace Startup {

QString prependToPath(const QString &programDir, const QString &oldPath)
{
    // "C:/App" and "C:/Windows" give "C:/App;C:/Windows"; the search goes from left to right, so
    // the program folder wins.
    return programDir + QLatin1Char(';') + oldPath;
}

void prepareProcessEnvironment(const char *argv0)
{
#ifdef Q_OS_WIN
    const QString programDir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
    QCoreApplication::setLibraryPaths({programDir});
    qputenv("QT_PLUGIN_PATH", programDir.toLocal8Bit());
    const QString oldPath = QString::fromLocal8Bit(qgetenv("PATH"));
    qputenv("PATH", prependToPath(programDir, oldPath).toLocal8Bit());
#else
    Q_UNUSED(argv0);
#endif
    // QSettings has no say over its files' rights; the umask has.
    PrivateFiles::restrictProcessDefaults();
    LocalTimeZone::pin();
}

QString applicationFontFamily(const QStringList &installedFamilies)
{
    if (installedFamilies.contains(QStringLiteral("Segoe UI Variable"), Qt::CaseSensitive))
        return QStringLiteral("Segoe UI Variable");
    if (installedFamilies.contains(QStringLiteral("Segoe UI"), Qt::CaseSensitive))
        return QStringLiteral("Segoe UI");
    return QStringLiteral("Inter");
}

void configureApplication(QApplication &app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    tightenOwnFiles();
    new LocalTimeZoneWatcher(&app);

    LanguageManager::instance()->initialize(&app);

    // create() returns null for a style it can't supply; the platform's own style then stays.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);

    QFont font;
    font.setFamily(applicationFontFamily(QFontDatabase::families()));
    font.setPointSize(10);
    QApplication::setFont(font);

    // The base font and the stored settings have to be in place before apply() puts the scale into
    // force.
    UiScaleManager *scale = UiScaleManager::instance();
    scale->setBaseFont(font);
    scale->loadSettings();
    scale->apply();

    PostalCodeService::instance()->load();

    // No window larger than a small screen leaves room for.
    ScreenFit::installForApplication();
    // Typed dates as typed; the wheel scrolls a form, not its fields.
    FormInput::installForApplication();
}

void tightenOwnFiles()
{
    // Every scope the program writes lies in one of these two folders.
    const QString settingsFiles[] = {
        QSettings().fileName(),
        QSettings(windowStateOrganization(), windowStateApplication()).fileName(),
    };
    for (const QString &file : settingsFiles)
        PrivateFiles::tightenFolder(QFileInfo(file).absolutePath());

    // The data folder and the organisation's folder around it; the files
    // in it keep the rights they have.
    const QFileInfo appData(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    PrivateFiles::tighten(appData.absoluteFilePath());
    // The parent is tightened only if it bears the organisation's name. Otherwise it may be a
    // folder shared with other programs, whose rights are not this program's to change.
    if (QFileInfo(appData.absolutePath()).fileName() == QCoreApplication::organizationName())
        PrivateFiles::tighten(appData.absolutePath());
}

void centerOnScreen(QWidget *widget)
{
    if (!widget)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Resized before the position is worked out, as the centring uses the final size.
    widget->resize(widget->size().expandedTo(widget->minimumSize()));
    const QRect own(0, 0, widget->width(), widget->height());
    // Available geometry leaves out task bars. On a 1920 by 1040 area at the origin, a 400 by 300
    // widget moves to (959 - 199, 519 - 149), which is (760, 370).
    widget->move(screen->availableGeometry().center() - own.center());
}

} // namespace Startup
