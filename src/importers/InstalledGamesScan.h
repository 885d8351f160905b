#pragma once

#include "importers/InstalledGames.h"

#include <QList>
#include <QObject>

#include <memory>

class QThread;

// A scan of the sources on a thread of its own, so that a window never waits for a
// slow or network disk. The results arrive source by source in the thread that owns
// this object; a cancelled scan stops at the next file and reports nothing more.
class InstalledGamesScan : public QObject
{
    Q_OBJECT

public:
    InstalledGamesScan(ScanPlaces places, QList<GameSource> sources, QObject *parent = nullptr);
    // Cancels a scan that still runs and waits for its thread.
    ~InstalledGamesScan() override;

    void start();
    void cancel();
    bool isRunning() const;
    // The sources in the order they are read (ScanOrder).
    const QList<GameSource> &sources() const { return m_sources; }

Q_SIGNALS:
    // One source read, the desktop entries without those the stores name; `done` of
    // `total` sources are read.
    void sourceRead(const SourceScan &scan, int done, int total);
    // The last source is read, or the scan was cancelled.
    void finished(bool cancelled);

private:
    ScanPlaces m_places;
    QList<GameSource> m_sources;
    std::shared_ptr<CancelFlag> m_cancel;
    std::unique_ptr<QThread> m_thread;
    bool m_finished = false;
};
