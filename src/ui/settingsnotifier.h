#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Tells the rest of the program that settings were saved.
class SettingsNotifier : public QObject
{
    Q_OBJECT
public:
    static SettingsNotifier *instance();

    explicit SettingsNotifier(QObject *parent = nullptr);

    void notifySettingsChanged(const QString &category, const QMap<QString, QVariant> &settings);

signals:
    void settingsChanged(const QString &category, const QMap<QString, QVariant> &settings);
};
