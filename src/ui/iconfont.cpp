#include "ui/iconfont.h"

#include <QAbstractButton>

namespace IconFont {

QString family()
{
    return QStringLiteral("Segoe Fluent Icons, Segoe MDL2 Assets, Segoe UI Symbol");
}

QFont font(int pointSize)
{
    QFont f;
    f.setFamily(family());
    f.setPointSize(pointSize);
    return f;
}

void setupButton(QAbstractButton *button, const char *glyph, int width, int height, int pointSize)
{
    if (!button)
        return;
    if (height < 1)
        height = width;
    button->setText(QString::fromUtf8(glyph));
    button->setFont(font(pointSize));
    button->setFixedSize(width, height);
    button->setProperty("variant", QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace IconFont
