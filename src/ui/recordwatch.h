#pragma once

#include "model/modelchange.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataStore;
class QWidget;

// Follows the one record a window shows and writes back, so that an edit
// made elsewhere meanwhile (calendar, REST route, undo, another window) is
// not written over unnoticed. An untouched form reloads; an edited one is
// marked behind, and saving asks whether to overwrite the newer state or
// reload; an automatic save never overwrites; a deleted record saves
// nothing.
class RecordWatch : public QObject
{
public:
    // How the record reads in the messages, e.g. "Die Buchung",
    // "die Buchung", "Buchung".
    struct Names {
        QString subject;
        QString object;
        QString title;
    };
    struct Hooks {
        std::function<bool()> hasEdits;
        std::function<void()> reload;
        std::function<void(const QString &)> showNote;
    };

    RecordWatch(DataStore *store, ModelChange::Kind kind, Names names, Hooks hooks, QObject *parent);

    // The record by id; `fetch` answers the stored record or null.
    // An id of 0 (a new record) stops following and leaves a note shown.
    template <typename Record>
    void follow(int id, std::function<const Record *()> fetch)
    {
        if (id <= 0) {
            m_id = 0;
            m_gone = false;
            return;
        }
        auto base = std::make_shared<std::optional<Record>>();
        m_id = id;
        m_isStored = [fetch] { return fetch() != nullptr; };
        m_movedOn = [fetch, base] {
            const Record *now = fetch();
            return now && base->has_value() && !(*now == **base);
        };
        m_takeBase = [fetch, base] {
            const Record *now = fetch();
            if (now)
                *base = *now;
            else
                base->reset();
        };
        loaded();
    }

    // After the form was loaded from, or saved to, the stored record.
    void loaded();
    bool isGone() const { return m_gone; }
    DataStore *store() const { return m_store; }
    // Before a write: true to go on. Says why not, asks about a newer state
    // (an automatic write is refused silently) and reloads on request.
    bool mayWrite(QWidget *parent, bool automatic);

    static constexpr int OverwriteChoice = 0;
    static constexpr int ReloadChoice = 1;

private:
    void onChanged(const ModelChange &change);
    void noticeGone();
    void reload();

    DataStore *m_store = nullptr;
    ModelChange::Kind m_kind;
    Names m_names;
    Hooks m_hooks;
    int m_id = 0;
    bool m_gone = false;
    bool m_reloading = false;
    std::function<bool()> m_isStored;
    std::function<bool()> m_movedOn;
    std::function<void()> m_takeBase;
};
