/*
 * Keeps a form in step with its stored record. Change notices from the store and the form's own
 * write attempts both compare the record with a copy taken at the last load or save. follow() sets
 * the copying, stored and moved-on closures together, so once m_isStored is set the other two can
 * be called as well. loaded() must run after a load or save, or the form's own write would look
 * like a change made elsewhere.
 */
#include "ui/recordwatch.h"

#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>

RecordWatch::RecordWatch(DataStore *store, ModelChange::Kind kind, Names names, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_kind(kind)
    , m_names(std::move(names))
    , m_hooks(std::move(hooks))
{
    if (m_store)
        connect(m_store, &DataStore::changed, this, &RecordWatch::onChanged);
}

void RecordWatch::loaded()
{
    if (m_takeBase)
        m_takeBase();
    m_gone = false;
    if (m_hooks.showNote)
        m_hooks.showNote(QString());
}

void RecordWatch::noticeGone()
{
    m_gone = true;
    if (m_hooks.showNote)
        m_hooks.showNote(tr("%1 wurde inzwischen gelöscht. Es wird nichts mehr gespeichert.").arg(m_names.subject));
}

void RecordWatch::reload()
{
    if (!m_hooks.reload)
        return;
    // A reload may write itself (derived states): its own change notices
    // are not another change elsewhere.
    m_reloading = true;
    m_hooks.reload();
    m_reloading = false;
}

void RecordWatch::onChanged(const ModelChange &change)
{
    // follow() with id 0 leaves the closures of the former record in place, so the id test is what
    // stops them from being used.
    if (m_reloading || m_id <= 0 || !m_isStored || !change.touches(m_kind))
        return;
    // An empty id list counts as touching the whole kind. Ids of a different kind say nothing
    // about m_id, so they are not compared.
    if (change.kind == m_kind && !change.ids.isEmpty() && !change.ids.contains(m_id))
        return;
    if (!m_isStored()) {
        noticeGone();
        return;
    }
    m_gone = false;
    if (!m_movedOn())
        return;
    if (!m_hooks.hasEdits || !m_hooks.hasEdits()) {
        reload();
        return;
    }
    if (m_hooks.showNote)
        m_hooks.showNote(tr("%1 wurde inzwischen an anderer Stelle geändert. "
                            "Beim Speichern können Sie den neueren Stand überschreiben oder neu laden.")
                             .arg(m_names.subject));
}

bool RecordWatch::mayWrite(QWidget *parent, bool automatic)
{
    if (m_id <= 0 || !m_isStored)
        return true;
    if (m_gone || !m_isStored()) {
        noticeGone();
        if (!automatic)
            MessagePrompt::warning(parent, tr("Speichern nicht möglich"),
                                   tr("%1 ist nicht mehr vorhanden. Es wurde nichts gespeichert.").arg(m_names.subject));
        return false;
    }
    if (!m_movedOn())
        return true;
    if (automatic)
        return false;
    MessagePrompt::Request request;
    request.parent = parent;
    request.icon = QMessageBox::Warning;
    request.title = tr("%1 geändert").arg(m_names.title);
    request.text = tr("%1 wurde inzwischen an anderer Stelle geändert (zum Beispiel im Belegungsplan "
                      "oder über die Schnittstelle).\nMöchten Sie den neueren Stand mit Ihren Eingaben "
                      "überschreiben oder %2 neu laden?")
                       .arg(m_names.subject, m_names.object);
    request.choices = {tr("Überschreiben"), tr("Neu laden"), tr("Abbrechen")};
    request.defaultChoice = ReloadChoice;
    // Index 2 matches neither constant below, so cancelling writes nothing and reloads nothing.
    request.escapeChoice = 2;
    const int choice = MessagePrompt::choose(request);
    if (choice == OverwriteChoice)
        return true;
    // A reload replaces the form's entries with the stored state, so the write that was asked for
    // is still refused.
    if (choice == ReloadChoice)
        reload();
    return false;
}
