/*
 * Declares a frame whose labels and button are made in the constructor and belong to it as
 * children, so the accessors give pointers that the caller may adjust but must not delete.
 */
#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// A centred placeholder for an empty list or page.
class EmptyState : public QFrame
{
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr);

    void setIcon(const QString &glyph);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setAction(const QString &buttonText, std::function<void()> action);
    void clearAction();

    QLabel *iconLabel() const { return m_iconLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }
    QPushButton *actionButton() const { return m_actionButton; }

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_actionButton = nullptr;
    // The click connection of the current action. It tests false while there is none, which is
    // what setAction() and clearAction() check before they disconnect.
    QMetaObject::Connection m_actionConnection;
};
