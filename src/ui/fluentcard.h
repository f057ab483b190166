/*
 * Declares a frame with two header labels above a content layout, which addWidget() and
 * addLayout() fill from top to bottom.
 */
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLayout;
class QVBoxLayout;

// A card with an optional title and subtitle over a content area.
class FluentCard : public QFrame
{
    Q_OBJECT
public:
    explicit FluentCard(QWidget *parent = nullptr);
    explicit FluentCard(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

    // Null is ignored here and in addLayout(). An added widget becomes a child of the card and is
    // deleted with it.
    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QVBoxLayout *m_headerLayout = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
};
