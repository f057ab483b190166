// Qt's module headers, parsed once per target instead of once per file:
// they were most of the build's time. Each module comes in only where the
// target links it, which its QT_<MODULE>_LIB definition tells.
#include <QtCore/QtCore>
#ifdef QT_GUI_LIB
#include <QtGui/QtGui>
#endif
#ifdef QT_WIDGETS_LIB
#include <QtWidgets/QtWidgets>
#endif
#ifdef QT_NETWORK_LIB
#include <QtNetwork/QtNetwork>
#endif
#ifdef QT_SQL_LIB
#include <QtSql/QtSql>
#endif
#ifdef QT_PRINTSUPPORT_LIB
#include <QtPrintSupport/QtPrintSupport>
#endif
#ifdef QT_CONCURRENT_LIB
#include <QtConcurrent/QtConcurrent>
#endif
#ifdef QT_TESTLIB_LIB
#include <QtTest/QtTest>
#endif
