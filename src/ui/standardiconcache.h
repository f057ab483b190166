#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The style's standard icons, made once. Qt's own style makes a standard
// icon anew on every request: it searches the icon theme, reading its
// index, and decodes the icon's pictures. Every button box asks for its
// buttons' icons, so each dialog paid for that when it was built (about
// 2 ms for "Speichern" and "Abbrechen"). An icon asked for without a style
// option depends only on its kind and the direction it faces, so it is
// kept by those; one asked for with an option goes to the style as before.
class StandardIconCache : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of the style it answers from.
    explicit StandardIconCache(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    // A new icon theme or style starts the cache again.
    void unpolish(QApplication *application) override;

    // The application's style, wrapped once, before a style sheet is set
    // (the sheet then wraps this cache). Calling it again does nothing.
    static void installForApplication();

private:
    mutable QHash<quint64, QIcon> m_icons;
};
