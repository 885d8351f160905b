/*
 * Runs the chosen readers one after another on a low-priority worker thread and sends each result
 * back to this object's thread through a queued call. A shared cancel flag is checked by the
 * thread before and after each source, by the readers between files, and once more in the queued
 * call, so nothing reaches sourceRead once cancel() is called. Desktop entries are delivered
 * without the games that the sources read before them already name. start() takes effect once, and
 * the destructor cancels the scan and joins the thread.
 */
#include "importers/InstalledGamesScan.h"

#include "importers/GameImport.h"
#include "importers/SourceReaders.h"

#include <QPointer>
#include <QThread>

// m_sources is put in ScanOrder here, so sources() and the reading order agree.
InstalledGamesScan::InstalledGamesScan(ScanPlaces places, QList<GameSource> sources,
                                       QObject *parent)
    : QObject(parent), m_places(std::move(places)), m_sources(ScanOrder(sources)),
      m_cancel(std::make_shared<CancelFlag>(false))
{}

InstalledGamesScan::~InstalledGamesScan()
{
    // The thread must have stopped before the unique_ptr destroys the QThread, so the scan is
    // cancelled and then waited for.
    cancel();
    if (m_thread)
        m_thread->wait();
}

void InstalledGamesScan::start()
{
    if (m_thread)
        return;
    // The thread works on its own copies of places and sources, and holds its own share of the
    // flag.
    const auto cancel = m_cancel;
    const ScanPlaces places = m_places;
    const QList<GameSource> sources = m_sources;
    m_thread.reset(QThread::create([this, cancel, places, sources] {
        QList<SourceScan> stores;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (cancel->load())
                return;
            SourceScan scan = ReadSourceGames(sources[i], places, cancel.get());
            // A source whose read was cancelled part way is neither delivered nor kept among the
            // stores.
            if (cancel->load())
                return;
            // Only sources read before the desktop entries can prune them; any source read after
            // them is never compared.
            if (sources[i] == GameSource::DesktopEntries)
                RemoveGamesNamedByStores(scan, stores);
            else
                stores.append(scan);
            // After the third of five sources, for example, this gives done 3 and total 5.
            const int done = int(i + 1);
            const int total = int(sources.size());
            // Delivered in this object's thread; dropped with the object.
            QMetaObject::invokeMethod(
                this,
                [this, scan, done, total] {
                    // Checked again because cancel() may run after this call was posted but before
                    // it runs.
                    if (!m_cancel->load())
                        Q_EMIT sourceRead(scan, done, total);
                },
                Qt::QueuedConnection);
        }
    }));
    // Runs in this object's thread when the worker ends, whether it finished or returned early;
    // m_finished makes it emit at most once.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        if (m_finished)
            return;
        m_finished = true;
        Q_EMIT finished(m_cancel->load());
    });
    m_thread->start(QThread::LowPriority);
}

void InstalledGamesScan::cancel()
{
    m_cancel->store(true);
}

bool InstalledGamesScan::isRunning() const
{
    // True from start() until the finished handler has run.
    return m_thread && !m_finished;
}
