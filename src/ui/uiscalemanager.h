#pragma once

#include <QFont>
#include <QObject>
#include <QString>

// Interface zoom: scales the application font and style sheet between
// 75 % and 150 % in steps of 10 %.
class UiScaleManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int MinPercent = 75;
    static constexpr int MaxPercent = 150;
    static constexpr int StepPercent = 10;
    static constexpr int NeutralPercent = 100;

    static UiScaleManager *instance();

    // Public so tests can start from a clean state; the program uses instance().
    explicit UiScaleManager(QObject *parent = nullptr);

    void setBaseFont(const QFont &font);
    QFont baseFont() const { return m_baseFont; }
    double basePointSize() const { return m_basePointSize; }

    void loadSettings();
    void saveSettings() const;
    void apply();

    bool zoomIn();
    bool zoomOut();
    void resetZoom();

    int scalePercent() const { return m_scalePercent; }
    double scaleFactor() const { return m_scalePercent / 100.0; }
    int scaled(int px) const;

    static QString scaleStyleSheet(const QString &styleSheet, int percent);

    // The stored percentage ("app/uiScalePercent"), bounded to the limits.
    static int storedScalePercent();
    static int boundedPercent(int percent);

signals:
    void scaleChanged(int scalePercent);

private:
    QFont m_baseFont;
    double m_basePointSize = 10.0;
    int m_scalePercent = NeutralPercent;
};
