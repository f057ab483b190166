#pragma once

#include <QWidget>

#include <functional>

class QTabWidget;

// A tab's page whose widgets are made the first time it is shown or made
// current. A window of many pages then opens with only the one the user
// sees: the others are neither built nor styled until they are asked for.
class LazyPage : public QWidget
{
    Q_OBJECT

public:
    // Makes the page's widgets inside the page and returns them.
    using Build = std::function<QWidget *(QWidget *page)>;

    // A page for `tabs`, made in the tab widget's own stack (see TabPage);
    // it is not added: the caller inserts it where it belongs.
    static LazyPage *create(QTabWidget *tabs, Build build);

    // The page's widgets, made now if they are not yet.
    QWidget *content();
    bool isBuilt() const { return m_content != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    LazyPage(QWidget *parent, Build build);

    Build m_build;
    QWidget *m_content = nullptr;
    bool m_building = false;
};
