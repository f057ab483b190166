// A file read back while it is written: what finish() gives is the file as
// it lies at the end, whatever was read on the way, with a thread or
// without one. A change to the last piece after it was written (where a
// copy that reads back otherwise shows) is always seen.

#include "persistence/readbehind.h"
#include "support/noroomforthreads.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

// Writes a file piece by piece while a ReadBehind follows on the same descriptor, then compares
// what finish() gives with a fresh reading of the file by name. Two WrittenBytes take part: one is
// fed the pieces as they are written, the other is filled by finish(). Some rows alter the file
// after the last piece has been announced, and there the two must differ.
class TestReadBehind : public QObject
{
    Q_OBJECT

private slots:
    void givesTheFileAsItLiesAtTheEnd_data()
    {
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<bool>("noThread");
        const QList<int> several{3 << 20, 3 << 20, 1 << 20, 5 << 20, 12345};
        QTest::newRow("several pieces") << several << QString() << false;
        QTest::newRow("one piece") << QList<int>{4000} << QString() << false;
        QTest::newRow("nothing written") << QList<int>{} << QString() << false;
        QTest::newRow("last piece changed") << several << "change last" << false;
        QTest::newRow("one piece changed") << QList<int>{4000} << "change last" << false;
        QTest::newRow("cut short") << several << "cut" << false;
        QTest::newRow("grown") << several << "grow" << false;
        QTest::newRow("several pieces, no thread") << several << QString() << true;
        QTest::newRow("a piece changed, no thread") << several << "change first" << true;
    }
    void givesTheFileAsItLiesAtTheEnd()
    {
        QFETCH(QList<int>, pieces);
        QFETCH(QString, afterwards);
        QFETCH(bool, noThread);
        QTemporaryDir work;
        QFile file(work.filePath(QStringLiteral("copy")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        WrittenBytes writer;
        WrittenBytes read;
        {
            // The limit is in force while ReadBehind is constructed and lifted before the first
            // piece is written. holds() is checked first, because without a working limit the row
            // would show nothing.
            auto cap = noThread ? std::make_unique<NoRoomForThreads>() : nullptr;
            QVERIFY(!cap || cap->holds());
            ReadBehind behind(file.handle());
            cap.reset();
            qint64 total = 0;
            for (int i = 0; i < pieces.size(); ++i) {
                // Piece i is a newline followed by the letter 'a' + i, so no piece contains the
                // 'Z' written later.
                QByteArray piece(pieces.at(i), char('a' + i));
                piece[0] = '\n';
                QCOMPARE(::pwrite(file.handle(), piece.constData(), size_t(piece.size()), total), ssize_t(piece.size()));
                writer.add(piece.constData(), piece.size());
                total += piece.size();
                // The argument is the end of the file so far, not the length of this piece: after
                // the first two of the several pieces it is 6291456.
                behind.written(total);
            }
            const char other = 'Z';
            if (afterwards == "change last")
                QCOMPARE(::pwrite(file.handle(), &other, 1, total - 1), ssize_t(1));
            else if (afterwards == "change first")
                QCOMPARE(::pwrite(file.handle(), &other, 1, 0), ssize_t(1));
            else if (afterwards == "cut")
                QVERIFY(file.resize(total - 1));
            else if (afterwards == "grow")
                QCOMPARE(::pwrite(file.handle(), &other, 1, total), ssize_t(1));
            QString reason;
            QVERIFY2(behind.finish(&read, &reason), qPrintable(reason));
        }
        WrittenBytes now;
        QVERIFY(WrittenBytes::ofFile(file.fileName(), &now));
        QCOMPARE(read.size, now.size);
        QCOMPARE(read.checksum, now.checksum);
        // writer knows the pieces but not the later change, so equality is expected just in the
        // rows that leave the file alone.
        QCOMPARE(read == writer, afterwards.isEmpty());
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestReadBehind)
#include "TestReadBehind.moc"
