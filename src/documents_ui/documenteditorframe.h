#pragma once

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame the document editors (invoice, offer, letter) share: the
// action menu and the row of buttons under the editor.
namespace DocumentEditorFrame {

// What the dialog does for each entry; an entry without an action is left
// out of the menu.
struct Actions {
    std::function<void()> print;
    std::function<void()> pdf;
    std::function<void()> email;
    std::function<void()> emailWithPdf;
    std::function<void()> save;
};

// "Drucken...", "PDF erstellen...", "Im Mail-Programm öffnen...", "PDF
// erstellen und Mail-Programm öffnen...", "Nur Speichern", owned by `parent`.
QMenu *actionMenu(QWidget *parent, const Actions &actions);

struct ActionButton {
    QString text; // "Aktion ▼" or "Aktion ▾", as each editor has it
    bool styledAsAction = true; // the "action-button" class of the style sheet
};

// The pages of an editor with tabs (invoice, offer).
struct Pages {
    QWidget *services = nullptr; // "Leistungen"
    QWidget *texts = nullptr; // "Texte"
    QWidget *options = nullptr; // "Optionen"
};

// The dialog's layout with the tabs on it; the button row goes below.
QVBoxLayout *tabbedLayout(QDialog *dialog, const Pages &pages);
// A page's layout, 15 px between its parts and around them.
QVBoxLayout *pageLayout(QWidget *page);

// The action button carrying `menu`, a stretch, "Vorschau" and "Abbrechen"
// (which rejects the dialog); the action button is handed back.
QHBoxLayout *buttonRow(QDialog *dialog, const ActionButton &button, QMenu *menu,
                       const std::function<void()> &preview, QPushButton **action = nullptr);

} // namespace DocumentEditorFrame
