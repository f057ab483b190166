#include "ui/standardiconcache.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

StandardIconCache::StandardIconCache(QStyle *base)
    : QProxyStyle(base)
{
}

QIcon StandardIconCache::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    // Arrows and the like face the other way right to left: the style
    // asks the application, the widget is kept apart as well.
    const bool rtlApplication = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const bool rtlWidget = widget && widget->layoutDirection() == Qt::RightToLeft;
    const quint64 key = (quint64(quint32(icon)) << 2) | (rtlApplication ? 2u : 0u) | (rtlWidget ? 1u : 0u);
    const auto found = m_icons.constFind(key);
    if (found != m_icons.cend())
        return found.value();
    const QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    m_icons.insert(key, made);
    return made;
}

void StandardIconCache::unpolish(QApplication *application)
{
    m_icons.clear();
    QProxyStyle::unpolish(application);
}

void StandardIconCache::installForApplication()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || app->property("standardIconCache").toBool())
        return;
    // A style sheet already set wraps whatever style is set next, so the
    // cache must not be set beneath one a second time.
    if (!app->styleSheet().isEmpty())
        return;
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    app->setProperty("standardIconCache", true);
    QApplication::setStyle(new StandardIconCache(base));
}
