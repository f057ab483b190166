#pragma once

#include "calendar_ui/viewprofile.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

// Saved calendar views as the tests write them, and the combo that lists them.
namespace SavedViews {

inline ViewProfile view(int id, const QString &name, int zoom, const QDate &date, bool isDefault = false)
{
    ViewProfile p;
    p.id = id;
    p.name = name;
    p.zoomLevel = zoom;
    p.visibleDate = date;
    p.isDefault = isDefault;
    return p;
}

// The content of a profiles file holding the views.
inline QByteArray fileContent(const QList<ViewProfile> &views)
{
    QJsonArray array;
    for (const ViewProfile &p : views)
        array.append(p.toJson());
    return QJsonDocument(array).toJson();
}

inline QStringList entryTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace SavedViews
