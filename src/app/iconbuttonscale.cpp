/*
 * Resizes the push buttons at any depth below a container whose "variant" property is "icon", with
 * one font size worked out for all of them.
 */
#include "app/iconbuttonscale.h"

#include "ui/iconfont.h"
#include "ui/uiscalemanager.h"

#include <QPushButton>

void rescaleIconButtons(QObject *container, int basePointSize)
{
    if (!container)
        return;
    const UiScaleManager *scale = UiScaleManager::instance();
    const int pointSize = scale->scaled(basePointSize);
    for (QPushButton *button : container->findChildren<QPushButton *>()) {
        if (button->property("variant").toString() != QLatin1String("icon"))
            continue;
        int width = button->property("baseIconW").toInt();
        int height = button->property("baseIconH").toInt();
        // Missing properties read as 0, which marks a button not seen before. Its present size
        // becomes the base, so it must not have been scaled already.
        if (width <= 0 || height <= 0) {
            width = button->width();
            height = button->height();
            button->setProperty("baseIconW", width);
            button->setProperty("baseIconH", height);
        }
        button->setFont(IconFont::font(pointSize));
        button->setFixedSize(scale->scaled(width), scale->scaled(height));
    }
}
