#pragma once

#include "../booking_ui/promptrecorder.h"

#include "model/datastore.h"
#include "model/secretcodec.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"
#include "settings_ui/settingscategories.h"
#include "settings_ui/settingspage.h"
#include "settings_ui/settingswindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

// A model, its data file in a folder of its own and a settings window on
// both, written through the program's save path. Message boxes are
// answered (and kept) by the recorder. The passwords go through the codec
// the model is handed (none: they are left out of the file).
struct SettingsFixture {
    explicit SettingsFixture(std::shared_ptr<const SecretCodec> codec = nullptr)
    {
        store.setSecretCodec(std::move(codec));
        path = dir.filePath(QStringLiteral("quelmon_data.json"));
        JsonPersistence::saveToFile(store, path);
    }

    SettingsWindow::Writer writer()
    {
        return [this] {
            ++writes;
            AsyncDataSaver::Request request;
            request.targetPath = path;
            const AsyncDataSaver::Outcome outcome = AsyncDataSaver::writeNow(store.snapshot(), request, nullptr,
                                                                               store.secretCodec().get());
            SettingsWindow::WriteResult result;
            result.ok = outcome.ok;
            result.notActivated = outcome.failedStage == AsyncDataSaver::Stage::Replace;
            result.error = outcome.error;
            result.targetPath = path;
            return result;
        };
    }

    // A short delay keeps the tests quick; the real one is checked on its own.
    SettingsWindow *open(int applyDelay = 20)
    {
        window = std::make_unique<SettingsWindow>(&store, writer());
        prompts.attach(window.get());
        window->setApplyDelay(applyDelay);
        window->show();
        return window.get();
    }

    QListWidget *categories() const { return window->findChild<QListWidget *>(QStringLiteral("settingsCategories")); }

    static int row(const char *name)
    {
        const QList<SettingsCategory> &all = settingsCategories();
        for (int i = 0; i < all.size(); ++i) {
            if (QString::fromUtf8(all.at(i).name) == QString::fromUtf8(name))
                return i;
        }
        return -1;
    }

    // Chooses the category and returns its page.
    SettingsPage *choose(const char *name)
    {
        categories()->setCurrentRow(row(name));
        return window->page(row(name));
    }

    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The next write fails: a folder stands where the save file goes.
    void breakWrites() { QDir().mkpath(AsyncDataSaver::savePathFor(path)); }
    void mendWrites() { QDir(AsyncDataSaver::savePathFor(path)).removeRecursively(); }

    QTemporaryDir dir;
    QString path;
    DataStore store;
    int writes = 0;
    PromptRecorder prompts;
    std::unique_ptr<SettingsWindow> window;
};
