#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// A small figure tile of the dashboard: glyph, caption and value.
class KpiCard : public QFrame
{
    Q_OBJECT
public:
    explicit KpiCard(QWidget *parent = nullptr);
    KpiCard(const QString &glyph, const QString &caption, QWidget *parent = nullptr);

    void setIcon(const QString &glyph);
    void setCaption(const QString &caption);
    void setValue(const QString &value);
    // 0 and 1 accent, 2 success, 3 warning, 4 error, anything else secondary.
    void setVariant(int variant);
    int variant() const { return m_variant; }

    QLabel *iconLabel() const { return m_iconLabel; }
    QLabel *captionLabel() const { return m_captionLabel; }
    QLabel *valueLabel() const { return m_valueLabel; }

private:
    void updateStyle();

    QLabel *m_iconLabel = nullptr;
    QLabel *m_captionLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    int m_variant = 0;
};
