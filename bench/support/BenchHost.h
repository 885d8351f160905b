#pragma once

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "platform/Prompter.h"

#include <QObject>
#include <QString>

#include <cstdio>

// A prompter that answers nothing and prints every message, so that a benchmark
// that shows one is noticed.
class SilentPrompter : public Prompter
{
public:
    int messages = 0;
    void message(QObject *, const QString &, const QString &text, Icon) override
    {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(QObject *, const QString &, const QString &) override { return false; }
    void showError(const QString &) override { ++messages; }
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
    Prompter &prompter() override { return m_prompter; }
    QObject *mainForm() override { return &m_form; }
    QObject *addForm() override { return &m_form; }
    void rebuildCategoryBar() override {}
    void terminateApplication() override { failed = true; }

    bool failed = false;

private:
    QString m_dir;
    TRootList m_root;
    SilentPrompter m_prompter;
    QObject m_form;
};
