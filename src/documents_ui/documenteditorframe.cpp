/*
 * Builds the parts the document editors have in common: the layout with its tabs, the action menu
 * and the button row. An editor creates its pages and its menu first and hands them in; what a
 * button or entry does comes from the editor as a function.
 */
#include "documents_ui/documenteditorframe.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace DocumentEditorFrame {

namespace {

// A free function has no class of its own to take a translation context from, so the context is
// named here and has to match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("DocumentEditorFrame", text);
}

} // namespace

QVBoxLayout *tabbedLayout(QDialog *dialog, const Pages &pages)
{
    auto *layout = new QVBoxLayout(dialog);
    auto *tabs = new QTabWidget;
    tabs->addTab(pages.services, QStringLiteral("Leistungen"));
    tabs->addTab(pages.texts, QStringLiteral("Texte"));
    tabs->addTab(pages.options, QStringLiteral("Optionen"));
    layout->addWidget(tabs);
    return layout;
}

QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);
    return layout;
}

QMenu *actionMenu(QWidget *parent, const Actions &actions)
{
    auto *menu = new QMenu(parent);
    const auto add = [menu](const QString &text, const std::function<void()> &action) {
        // The entry holds its own copy of the function, so the Actions passed in may be a
        // temporary. An empty function gets no entry, as calling it would throw.
        if (action)
            QObject::connect(menu->addAction(text), &QAction::triggered, menu, [action] { action(); });
    };
    add(tr("Drucken..."), actions.print);
    add(tr("PDF erstellen..."), actions.pdf);
    add(tr("Im Mail-Programm öffnen..."), actions.email);
    add(tr("PDF erstellen und Mail-Programm öffnen..."), actions.emailWithPdf);
    add(tr("Nur Speichern"), actions.save);
    return menu;
}

QHBoxLayout *buttonRow(QDialog *dialog, const ActionButton &button, QMenu *menu,
                       const std::function<void()> &preview, QPushButton **action)
{
    auto *buttons = new QHBoxLayout;
    auto *actionButton = new QPushButton(button.text);
    if (button.styledAsAction)
        actionButton->setProperty("class", QStringLiteral("action-button"));
    actionButton->setProperty("variant", QStringLiteral("primary"));
    actionButton->setMenu(menu);
    buttons->addWidget(actionButton);
    buttons->addStretch();
    auto *previewButton = new QPushButton(tr("Vorschau"));
    // The function is copied into the connection and called without a test, so `preview` has to
    // hold one.
    QObject::connect(previewButton, &QPushButton::clicked, dialog, [preview] { preview(); });
    buttons->addWidget(previewButton);
    auto *cancel = new QPushButton(tr("Abbrechen"));
    cancel->setProperty("variant", QStringLiteral("subtle"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    if (action)
        *action = actionButton;
    return buttons;
}

} // namespace DocumentEditorFrame
