#pragma once

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <cstdio>

// A prompter that answers every question with `answer`, chooses no file or colour and
// prints every message, so that a benchmark that shows one is noticed.
class SilentPrompter : public Prompter
{
public:
    int messages = 0;
    bool answer = false;
    void message(QObject *, const QString &, const QString &text, Icon) override
    {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(QObject *, const QString &, const QString &) override { return answer; }
    void showError(const QString &text) override { message(nullptr, {}, text, Icon::None); }
    QString openFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QColor> chooseColor(QObject *, const QColor &) override { return {}; }
};

// The catalogue's host for benchmarks: the root list "<dir>/Kelvaro.ini", no views.
class BenchHost : public CatalogueHost
{
public:
    explicit BenchHost(const QString &dir)
        : m_dir(dir + u'/'),
          m_root(QStringLiteral("RootList"), QString(), m_dir + QStringLiteral("Kelvaro.ini"))
    {
        m_form.setObjectName(QStringLiteral("KVMainForm"));
    }
    TRootList &rootList() override { return m_root; }
    QString programDir() const override { return m_dir; }
    int autoSort() const override { return 0; }
    Prompter &prompter() override { return silent; }
    QObject *mainForm() override { return &m_form; }
    QObject *addForm() override { return &m_form; }
    void rebuildCategoryBar() override {}
    void terminateApplication() override { failed = true; }

    SilentPrompter silent;
    bool failed = false;

private:
    QString m_dir;
    TRootList m_root;
    QObject m_form;
};

// Lets the events a shown window posted (layout, paint) run.
inline void DrainEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}
