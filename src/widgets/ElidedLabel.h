#pragma once

#include <QLabel>

// A one-line label that can be made narrower than its text: it then shows the start
// of the text followed by "…" and the whole text as its tool tip; text() stays the
// whole text. It asks the layout for the room of its whole text, but needs none.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // True while the label is too narrow for its whole text.
    bool isElided() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
