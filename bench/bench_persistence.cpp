// Timing of the data-file writer and reader on a large model: ten years of
// a 100-room house. Prints the file size, our save and load, and the bare
// QJsonDocument work on the same document for comparison.

#include "tenyearfixture.h"

#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"

#include "model/datastore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double seconds(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("quelmon_data.json"));
    const QString bare = dir.filePath(QStringLiteral("bare.json"));

    QElapsedTimer timer;
    timer.start();
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("model built in %.2f s: %lld bookings, %lld invoices\n", seconds(timer),
                qlonglong(store.bookingCount()), qlonglong(store.invoiceCount()));

    timer.restart();
    if (!JsonPersistence::saveToFile(store, ours)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    const double ourSave = seconds(timer);
    std::printf("file size: %.1f MB\n", double(QFile(ours).size()) / (1024.0 * 1024.0));

    timer.restart();
    DataStore loaded;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(loaded, ours, error)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return 1;
    }
    const double ourLoad = seconds(timer);

    // The bare toolkit work on the same document: serialise a finished
    // object and write it, then read the bytes and parse them.
    timer.restart();
    const QJsonObject document = JsonPersistence::contentToJson(JsonPersistence::snapshot(store));
    const double build = seconds(timer);
    timer.restart();
    const ModelData parsedContent = JsonPersistence::contentFromJson(document);
    const double toRecords = seconds(timer);
    timer.restart();
    {
        QFile file(bare);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    }
    const double bareWrite = seconds(timer);
    timer.restart();
    {
        QFile file(bare);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
        if (!parsed.isObject())
            return 1;
    }
    const double bareRead = seconds(timer);

    std::printf("our save:  %.2f s   bare serialize+write: %.2f s   ratio %.2f\n", ourSave, bareWrite,
                ourSave / bareWrite);
    std::printf("our load:  %.2f s   bare read+parse:      %.2f s   ratio %.2f\n", ourLoad, bareRead,
                ourLoad / bareRead);
    std::printf("of which: records to JSON objects %.2f s, JSON objects to records %.2f s\n", build, toRecords);
    std::printf("loaded back: %lld bookings, %lld invoices\n", qlonglong(loaded.bookingCount()),
                qlonglong(loaded.invoiceCount()));

    // An apply of the settings window: one edited key into its group, then
    // the whole file through the save path the window's owner uses (save
    // file, then replace), on the calling thread as the window waits for it.
    std::vector<double> applies;
    AsyncDataSaver::Request request;
    request.targetPath = ours;
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        store.setSettings(ModelData::BackupSettings, {{QStringLiteral("backup_interval"), 6 + round}});
        if (!AsyncDataSaver::writeNow(store.snapshot(), request).ok) {
            std::fprintf(stderr, "settings apply failed\n");
            return 1;
        }
        applies.push_back(seconds(timer));
    }
    std::sort(applies.begin(), applies.end());
    std::printf("settings apply (one key + whole file): median %.2f s, min %.2f s, max %.2f s (5 runs)\n",
                applies[2], applies.front(), applies.back());
    return 0;
}
