#pragma once

#include <QLabel>

// A rounded, coloured label; the colour comes from the style sheet's badge rules.
class StatusBadge : public QLabel
{
    Q_OBJECT
public:
    enum Type { Info = 0, Success = 1, Warning = 2, Danger = 3, Neutral = 4 };
    Q_ENUM(Type)

    explicit StatusBadge(QWidget *parent = nullptr);
    StatusBadge(const QString &text, Type type, QWidget *parent = nullptr);

    Type type() const { return m_type; }
    void setType(Type type);

    // The badge type a booking status text stands for.
    static Type typeForBookingStatus(const QString &status);
    // A new badge without parent showing the status; the caller owns it.
    static StatusBadge *forBookingStatus(const QString &status);

private:
    void updateStyle();

    Type m_type = Neutral;
};
